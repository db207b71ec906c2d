#include "engine/services/trace.h"

#include <cerrno>
#include <cstring>

#include "engine/services/output_file.h"

namespace sky {

std::unique_ptr<Trace> Trace::Open(const std::string& path, std::string& error) {
  OutputFile file = OpenOutputFile(path, error);
  if (!file) return nullptr;
  return std::unique_ptr<Trace>(new Trace(std::move(file), path));
}

void Trace::Record(std::string_view kind, nlohmann::json fields) {
  if (failed_) return;
  nlohmann::ordered_json line;
  line["frame"] = frame_;
  line["t"] = t_;
  line["kind"] = kind;
  if (fields.is_object()) {
    for (auto& [key, value] : fields.items()) {
      const bool reserved = key == "frame" || key == "t" || key == "kind";
      line[reserved ? "_" + key : key] = std::move(value);
    }
  } else if (!fields.is_null()) {
    line["value"] = std::move(fields);
  }
  // Replace invalid UTF-8 rather than throw: a trace line must never take the game down.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() ||
      std::fflush(file_.get()) != 0) {
    failed_ = true;
    error_ = path_ + ": cannot write: " + std::strerror(errno);
  }
}

}  // namespace sky
