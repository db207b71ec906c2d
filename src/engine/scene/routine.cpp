#include "engine/scene/routine.h"

#include <array>
#include <new>
#include <vector>

namespace sky {

namespace {

// Frames in steps of 64 bytes up to 4 KB; a bigger one goes to the heap each time. Each size
// keeps at most kKept frames, so a burst of routines does not hold its memory for ever.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kKept = 2048;

// Under the address sanitizer every frame comes from the heap, so a frame used after its end is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// Set once the thread's bins are gone: a frame ended later (a world destroyed at exit) goes
// straight back to the heap.
thread_local bool binsGone = false;

struct FrameBins {
  std::array<std::vector<void*>, kClasses> kept;
  ~FrameBins() {
    binsGone = true;
    for (auto& bin : kept)
      for (void* frame : bin) ::operator delete(frame);
  }
};

// One set per thread: a scene and its routines live on one thread.
FrameBins& Bins() {
  thread_local FrameBins bins;
  return bins;
}

std::size_t ClassOf(std::size_t size) {
  return (size + kStep - 1) / kStep;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (!kRecycle || c >= kClasses || binsGone) return ::operator new(size);
  std::vector<void*>& bin = Bins().kept[c];
  if (bin.empty()) return ::operator new(c* kStep);
  void* frame = bin.back();
  bin.pop_back();
  return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (!kRecycle || c >= kClasses || binsGone) {
    ::operator delete(frame);
    return;
  }
  std::vector<void*>& bin = Bins().kept[c];
  if (bin.size() >= kKept) {
    ::operator delete(frame);
    return;
  }
  // Room for the kept frames is made once, before the first one, so keeping one never
  // allocates while a routine ends; without that room the frame simply goes back.
  if (bin.capacity() == 0) {
    try {
      bin.reserve(kKept);
    } catch (const std::bad_alloc&) {
      ::operator delete(frame);
      return;
    }
  }
  bin.push_back(frame);
}

}  // namespace sky
