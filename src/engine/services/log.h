// The engine's log: each line goes to stderr through an spdlog logger owned by this instance and
// to every listener, so tests and the trace can see the exact text that was logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spdlog {
class logger;
}

namespace sky {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Listener = std::function<void(LogLevel level, std::string_view text)>;

  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warn(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveListener. Listeners may add or remove listeners while being called.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  // The log made last that still stands, or null: where a line with no engine at hand goes.
  static Log* Latest();

  // Mutes stderr only; listeners still receive every line.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
  bool quiet_ = false;
};

// Test helper: records every line logged while it is alive.
class CapturedLog {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit CapturedLog(Log& log)
      : log_(log), id_(log.AddListener([this](LogLevel level, std::string_view text) {
          lines.push_back({level, std::string(text)});
        })) {}
  ~CapturedLog() { log_.RemoveListener(id_); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // Number of lines at `level` whose text contains `part`.
  int Count(LogLevel level, std::string_view part = {}) const {
    int n = 0;
    for (const Line& line : lines) {
      if (line.level == level && line.text.find(part) != std::string::npos) ++n;
    }
    return n;
  }

  std::vector<Line> lines;

 private:
  Log& log_;
  int id_;
};

}  // namespace sky
