#include "engine/services/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sky {

OutputFile OpenOutputFile(const std::string& path, std::string& error) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      error = path + ": cannot create directory " + parent.string() + ": " + ec.message();
      return nullptr;
    }
  }
  OutputFile file(std::fopen(path.c_str(), "w"));
  if (!file) {
    error = path + ": cannot open for writing: " + std::strerror(errno);
    return nullptr;
  }
  // An empty write reaches the file's driver without leaving a byte behind, so a target that
  // takes no writes at all (/dev/full) is known now rather than after the run.
  if (::write(fileno(file.get()), "", 0) < 0) {
    error = path + ": cannot write: " + std::strerror(errno);
    return nullptr;
  }
  return file;
}

}  // namespace sky
