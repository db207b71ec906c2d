// Opens a file the program writes its findings to (the trace, the scene dump): its folder is made
// when missing, the file is emptied, and a target that takes no writes at all is refused now
// rather than found out after the run.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace sky {

// Closes the file once, when its owner goes; a writer that must know the close's result closes
// it itself (`std::fclose(file.release())`).
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OutputFile = std::unique_ptr<std::FILE, CloseFile>;

// The open file, or null with `error` saying why ("PATH: cannot write: No space left on device").
OutputFile OpenOutputFile(const std::string& path, std::string& error);

}  // namespace sky
