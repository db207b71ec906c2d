// The offscreen window (and its GL context) a drawing benchmark renders into: one per program,
// opened on first use with SDL's offscreen driver, so no display is needed; and a renderer on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/window.h"
#include "engine/render/gl_renderer.h"

namespace sky::bench {

inline Window& OffscreenWindow(int width, int height) {
  static std::unique_ptr<Window> window = [width, height] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto w = Window::Open(width, height, 4, error);
    if (!w) {
      std::fprintf(stderr, "bench: no offscreen window: %s\n", error.c_str());
      std::exit(1);
    }
    return w;
  }();
  return *window;
}

// A renderer on that window's context; none, with the benchmark skipped and told why, when GL
// cannot give one.
template <class State>
std::unique_ptr<GlRenderer> OffscreenRenderer(State& state, int width, int height) {
  OffscreenWindow(width, height);
  std::string error;
  auto renderer = GlRenderer::Create(error);
  if (!renderer) state.SkipWithError(error.c_str());
  return renderer;
}

}  // namespace sky::bench
