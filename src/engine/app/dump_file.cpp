#include "engine/app/dump_file.h"

#include <cerrno>
#include <cstring>

#include "engine/services/output_file.h"

namespace sky {

std::unique_ptr<DumpFile> DumpFile::Open(const std::string& path, std::string& error) {
  OutputFile file = OpenOutputFile(path, error);
  if (!file) return nullptr;
  return std::unique_ptr<DumpFile>(new DumpFile(std::move(file), path));
}

bool DumpFile::Write(const std::string& text, std::string& error) {
  if (!file_) {
    error = path_ + ": written already";
    return false;
  }
  const bool wrote = std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
  const int writeErrno = errno;
  // Buffered bytes meet a full disk only when flushed, so the close is checked too.
  const bool closed = std::fclose(file_.release()) == 0;
  const int closeErrno = errno;
  if (!wrote || !closed) {
    error = path_ + ": cannot write: " + std::strerror(wrote ? closeErrno : writeErrno);
    return false;
  }
  written_ = true;
  return true;
}

}  // namespace sky
