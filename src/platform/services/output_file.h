// Opens a file the program writes its findings to (the trace, the scene dump): its folder is made
// when missing, the file is emptied, and a target that takes no writes at all is refused now
// rather than found out after the run.
#pragma once

#include <cstdio>
#include <string>

namespace sky {

// The open file, or null with `error` saying why ("PATH: cannot write: No space left on device").
std::FILE* OpenOutputFile(const std::string& path, std::string& error);

}  // namespace sky
