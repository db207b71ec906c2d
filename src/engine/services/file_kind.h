// How messages name a directory entry that is not a regular file: readers of outside files refuse
// those before opening them, and say what they found.
#pragma once

#include <sys/stat.h>

namespace sky {

// "a FIFO", "a directory", ...; `mode` as stat or lstat give it.
inline const char* FileKindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

}  // namespace sky
