#include "engine/app/frame_loop.h"

#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {

#ifdef __EMSCRIPTEN__

namespace {

struct BrowserLoop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void OnAnimationFrame(void* arg) {
  auto* loop = static_cast<BrowserLoop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  const int code = loop->finish();
  delete loop;
  emscripten_force_exit(code);
}

}  // namespace

int RunFrameLoop(std::function<bool()> frame,
                 std::function<std::chrono::duration<double>()> /*timeLeft*/,
                 std::function<int()> finish) {
  // Not simulate_infinite_loop: its unwinding runs the destructors of the caller's frames under
  // wasm exceptions, while the loop still runs.
  emscripten_set_main_loop_arg(&OnAnimationFrame,
                               new BrowserLoop{std::move(frame), std::move(finish)}, 0, false);
  return 0;
}

#else

int RunFrameLoop(std::function<bool()> frame,
                 std::function<std::chrono::duration<double>()> timeLeft,
                 std::function<int()> finish) {
  while (frame()) {
    if (const auto wait = timeLeft(); wait.count() > 0) std::this_thread::sleep_for(wait);
  }
  return finish();
}

#endif

}  // namespace sky
