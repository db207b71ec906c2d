// A heap freed in its middle, with a live block above it, stays resident until it is trimmed:
// that is what a scene load leaves, and what TrimHeap must hand back.
#include "engine/services/heap_trim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace sky {
namespace {

long ResidentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(HeapTrim, HandsBackTheFreedPagesBelowALiveBlock) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "only glibc's own heap is trimmed; the sanitizer keeps its pages itself";
#endif
  // 16 MB in blocks small enough to come from the heap rather than mappings of their own.
  constexpr size_t kBlock = 8 * 1024, kBlocks = 2048;
  std::vector<void*> blocks(kBlocks);
  for (void*& block : blocks) {
    block = std::malloc(kBlock);
    ASSERT_TRUE(block);
    std::memset(block, 1, kBlock);
  }
  void* above = std::malloc(kBlock);  // keeps the freed blocks from being the heap's top
  std::memset(above, 1, kBlock);
  for (void* block : blocks) std::free(block);

  const long before = ResidentBytes();
  TrimHeap();
  const long after = ResidentBytes();
  std::free(above);
  EXPECT_GT(before - after, 8L * 1024 * 1024) << "resident " << before << " then " << after;
}

}  // namespace
}  // namespace sky
