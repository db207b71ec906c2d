// Who calls the frames: a loop of our own on the desktop, the browser's animation frames in a
// WebAssembly build.
#pragma once

#include <chrono>
#include <functional>

namespace sky {

// Calls `frame` until it returns false, then returns `finish()`, the exit code. The desktop
// waits `timeLeft()` after each frame, to keep to a frame rate. In a browser this returns 0 at
// once: the browser paces the frames, which run after the caller's stack is gone, so the
// functions must own what they use; the exit code ends the program after the last one.
int RunFrameLoop(std::function<bool()> frame,
                 std::function<std::chrono::duration<double>()> timeLeft,
                 std::function<int()> finish);

}  // namespace sky
