// Bounds how many shown frames the GL driver may still be working on: a fence after each swap,
// and a wait for the oldest once more than the limit are pending. Mesa behind SDL's offscreen
// driver draws into an EGL pbuffer, whose swap flushes nothing, so without a bound every frame's
// commands, and the stream buffers they read, pile up in the driver's memory.
#pragma once

#include <array>
#include <cstddef>

namespace sky {

class FrameFences {
 public:
  // Frames the driver may hold after a swap: 1 to kMostInFlight.
  static constexpr int kMostInFlight = 4;

  explicit FrameFences(int inFlight);
  // Needs the context the fences were made in to be current.
  ~FrameFences();
  FrameFences(const FrameFences&) = delete;
  FrameFences& operator=(const FrameFences&) = delete;

  // After a swap: fences the frame just shown, and waits until at most the limit are unfinished.
  void EndFrame();

 private:
  // GLsync is a pointer to the driver's fence; kept opaque here so no GL header spreads.
  std::array<void*, kMostInFlight + 1> ring_{};
  int inFlight_;
  size_t oldest_ = 0;
  int count_ = 0;
};

}  // namespace sky
