// The entries of one data folder, listed without letting a file-system error escape: a folder
// that cannot be listed becomes a problem naming it, an entry whose type cannot be read is kept
// as a file, so reading it reports why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/problem.h"

namespace sky {

struct FolderEntry {
  std::filesystem::path path;
  bool directory = false;  // following symbolic links
};

// The entries of `folder` in name order; none when it does not exist. `relative` names it in
// problems, e.g. "templates".
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder,
                                    const std::string& relative, std::vector<Problem>& problems);

}  // namespace sky
