// The --dump output file: opened (and truncated) before the run, so a path that takes no
// writes is refused before any frame, and written once, whole, when the asked frame ends.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/services/output_file.h"

namespace sky {

class DumpFile {
 public:
  // Creates parent directories. Null with `error` set when the file cannot be opened or
  // refuses a first write (a directory, /dev/full, no permission).
  static std::unique_ptr<DumpFile> Open(const std::string& path, std::string& error);
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  // Writes `text` and closes the file; false with `error` set when any of it did not land.
  bool Write(const std::string& text, std::string& error);
  bool Written() const { return written_; }
  // Not written yet, nor tried.
  bool Pending() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

 private:
  DumpFile(OutputFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

  OutputFile file_;
  std::string path_;
  bool written_ = false;
};

}  // namespace sky
