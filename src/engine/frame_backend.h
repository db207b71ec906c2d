// What a platform adds to a frame: the window's input, drawing and GUI. Headless runs use none.
#pragma once

#include <string>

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
  // Sends the player to a web address (already checked to be https) outside the game.
  virtual void OpenUrl(const std::string& /*url*/) {}
};

}  // namespace sky
