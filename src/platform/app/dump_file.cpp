#include "platform/app/dump_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sky {

std::unique_ptr<DumpFile> DumpFile::Open(const std::string& path, std::string& error) {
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
  // An empty write reaches the driver without leaving a byte, so /dev/full is known now.
  if (::write(fileno(file), "", 0) < 0) {
    error = path + ": cannot write: " + std::strerror(errno);
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<DumpFile>(new DumpFile(file, path));
}

DumpFile::~DumpFile() {
  if (file_) std::fclose(file_);
}

bool DumpFile::Write(const std::string& text, std::string& error) {
  if (!file_) {
    error = path_ + ": written already";
    return false;
  }
  const bool wrote = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  const int writeErrno = errno;
  // Buffered bytes meet a full disk only when flushed, so the close is checked too.
  const bool closed = std::fclose(file_) == 0;
  const int closeErrno = errno;
  file_ = nullptr;
  if (!wrote || !closed) {
    error = path_ + ": cannot write: " + std::strerror(wrote ? closeErrno : writeErrno);
    return false;
  }
  written_ = true;
  return true;
}

}  // namespace sky
