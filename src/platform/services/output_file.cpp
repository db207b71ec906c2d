#include "platform/services/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sky {

std::FILE* OpenOutputFile(const std::string& path, std::string& error) {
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
  return file;
}

}  // namespace sky
