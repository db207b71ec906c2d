// What a platform adds to a frame: the window's input, drawing and GUI. Headless runs use none.
#pragma once

#include "engine/fwd.h"

namespace sky {

class FrameBackend {
 public:
  virtual ~FrameBackend() = default;
  virtual void PollInput(Input& /*input*/) {}
  virtual void Render(World& /*world*/) {}
  virtual void BeginGui() {}
  // In the GUI pass, after the components' OnGui: the engine's own tool windows.
  virtual void DrawTools(World& /*world*/) {}
  virtual void EndGui() {}
  // The pointer cursor shown over the window or not (the game hides it while playing).
  virtual void ShowCursor(bool /*visible*/) {}
};

}  // namespace sky
