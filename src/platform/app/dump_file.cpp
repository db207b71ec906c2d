/*
 * Holds an output file open from Open until a single Write, which closes it whether or not the
 * write succeeds; file_ is null afterwards, so the destructor closes only a file that was never
 * written.
 */
#include "platform/app/dump_file.h"

#include <cerrno>
#include <cstring>

#include "platform/services/output_file.h"

namespace sky {

std::unique_ptr<DumpFile> DumpFile::Open(const std::string& path, std::string& error) {
  std::FILE* file = OpenOutputFile(path, error);
  if (!file) return nullptr;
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
  // Saved before fclose can overwrite errno, so the message gives the reason for the first
  // failure.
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
