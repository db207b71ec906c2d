// The --trace output: one JSON object per line, {"frame", "t", "kind", ...fields}, flushed per
// line so a killed process still leaves a readable trace.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "engine/services/output_file.h"

namespace sky {

class Trace {
 public:
  // Creates parent directories and truncates the file. Returns nullptr and sets `error` when the
  // file cannot be opened or refuses a first write (/dev/full, ...).
  static std::unique_ptr<Trace> Open(const std::string& path, std::string& error);
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Called by the engine each frame; stamps the lines recorded after it.
  void SetClock(int64_t frame, double t) {
    frame_ = frame;
    t_ = t;
  }

  // `fields` should be an object; any other value is written under "value". A field named
  // frame, t or kind is written as _frame, _t or _kind so the line's own stamp stays intact.
  void Record(std::string_view kind, nlohmann::json fields = nlohmann::json::object());

  // True once a line could not be written (disk full, ...). Nothing more is written after that,
  // so the file holds every line up to the failure and no gap after it.
  bool Failed() const { return failed_; }
  // The first write failure, naming the file and the cause; empty while none.
  const std::string& Error() const { return error_; }

 private:
  Trace(OutputFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

  OutputFile file_;
  std::string path_;
  std::string error_;
  int64_t frame_ = 0;
  double t_ = 0;
  bool failed_ = false;
};

}  // namespace sky
