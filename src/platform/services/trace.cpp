#include "platform/services/trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sky {

std::unique_ptr<Trace> Trace::Open(const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      error = path + ": cannot create directory " + parent.string() + ": " + ec.message();
      return nullptr;
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    error = path + ": cannot open for writing: " + std::strerror(errno);
    return nullptr;
  }
  // An empty write reaches the file's driver without leaving a byte behind, so a target that
  // takes no writes at all (/dev/full) is known now rather than after the run.
  if (::write(fileno(file), "", 0) < 0) {
    error = path + ": cannot write: " + std::strerror(errno);
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<Trace>(new Trace(file, path));
}

Trace::~Trace() {
  std::fclose(file_);
}

void Trace::Record(std::string_view kind, nlohmann::json fields) {
  if (failed_) return;
  // The ordered type keeps the stamp first in the line.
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
  // Buffered output may fail only when flushed, so both results count.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
    failed_ = true;
    error_ = path_ + ": cannot write: " + std::strerror(errno);
  }
}

}  // namespace sky
