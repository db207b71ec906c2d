// The offscreen window (and its GL context) a drawing benchmark renders into: one per program,
// opened on first use with SDL's offscreen driver, so no display is needed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/window.h"

namespace sky::bench {

inline Window& OffscreenWindow(int width, int height) {
  static std::unique_ptr<Window> window = [width, height] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto w = Window::Open(width, height, error);
    if (!w) {
      std::fprintf(stderr, "bench: no offscreen window: %s\n", error.c_str());
      std::exit(1);
    }
    return w;
  }();
  return *window;
}

}  // namespace sky::bench
