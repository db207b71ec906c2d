// Counts heap allocations in a benchmark program, so a benchmark can report allocations per frame.
// Include in exactly one source file of a benchmark program: it replaces global new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace sky::bench {
inline std::atomic<long long> allocations{0};

// Runs `frame` once per benchmark iteration; returns the heap allocations per frame.
template <class State, class Frame>
double TimedFrames(State& state, Frame frame) {
  const long long before = allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  return frames ? static_cast<double>(allocations.load() - before) / static_cast<double>(frames)
                : 0;
}
}  // namespace sky::bench

// These replace the global operators, so malloc and free pair up; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++sky::bench::allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
