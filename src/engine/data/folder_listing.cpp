#include "engine/data/folder_listing.h"

#include <algorithm>
#include <system_error>

namespace sky {

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder,
                                    const std::string& relative, std::vector<Problem>& problems) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory)
      problems.push_back({relative, "", "cannot list the folder: " + ec.message()});
    return entries;
  }
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeEc;
    const bool directory = it->is_directory(typeEc);
    entries.push_back({it->path(), directory && !typeEc});
  }
  if (ec) problems.push_back({relative, "", "cannot list the folder: " + ec.message()});
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
  return entries;
}

}  // namespace sky
