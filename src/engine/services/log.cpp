#include "engine/services/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace sky {

namespace {
// Every log standing, oldest first: when the newest goes, the one before it takes its lines.
std::vector<Log*>& Standing() {
  static std::vector<Log*> logs;
  return logs;
}

// A page shows stderr as console.error, which reads as a fault; only errors go there, every
// other line to stdout (console.log). Each line is flushed so the page sees it at once.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    std::FILE* to = message.level >= spdlog::level::err ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), to);
    std::fflush(to);
  }
  void flush_() override {
    std::fflush(stdout);
    std::fflush(stderr);
  }
};
}  // namespace

Log* Log::Latest() {
  return Standing().empty() ? nullptr : Standing().back();
}

Log::Log() {
  Standing().push_back(this);
  // Not registered with spdlog's registry: several engines (and tests) may each own a Log.
#ifdef __EMSCRIPTEN__
  logger_ = std::make_shared<spdlog::logger>("skydrop", std::make_shared<ConsoleSink>());
#else
  logger_ = std::make_shared<spdlog::logger>(
      "skydrop", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
#endif
  logger_->set_pattern("%H:%M:%S.%e %^%l%$ %v");
  logger_->set_level(spdlog::level::info);
}

Log::~Log() {
  std::vector<Log*>& logs = Standing();
  logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

void Log::Write(LogLevel level, std::string_view text) {
  if (!quiet_) {
    spdlog::level::level_enum spdLevel = spdlog::level::info;
    if (level == LogLevel::Warning) spdLevel = spdlog::level::warn;
    if (level == LogLevel::Error) spdLevel = spdlog::level::err;
    logger_->log(spdLevel, "{}", text);
    if (level != LogLevel::Info) logger_->flush();
  }
  // A copy, so a listener that adds or removes listeners does not invalidate the iteration.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener(level, text);
}

int Log::AddListener(Listener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace sky
