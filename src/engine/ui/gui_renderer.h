// Draws Dear ImGui's output with GL ES 3 and never reads GL state back. A state query is a round
// trip that makes the CPU wait until the GPU has done the frame so far; in a browser one such
// query cost a 300-figure frame 50 ms. So it sets all it needs and leaves blending, the scissor
// test and the depth test off, the state the scene renderer starts each frame from.
#pragma once

#include <memory>
#include <string>

struct ImDrawData;

namespace sky {

class GuiRenderer {
 public:
  // Needs a current GL context; null when its shaders do not build (the error is in `error`).
  static std::unique_ptr<GuiRenderer> Create(std::string& error);
  ~GuiRenderer();
  GuiRenderer(const GuiRenderer&) = delete;
  GuiRenderer& operator=(const GuiRenderer&) = delete;

  // Before each GUI pass of the current ImGui context: puts its font atlas and the sprite
  // pictures into textures once.
  void NewFrame();
  // Draws a finished pass; draw-list callbacks run in order (WorldDepth's among them).
  void Draw(const ImDrawData* data);
  // As GlRenderer's: after Lose nothing is drawn or uploaded until Restore builds the GL objects
  // again on the new context; the font and sprite textures follow on the next NewFrame.
  void Lose();
  bool Restore(std::string& error);

 private:
  struct Gl;
  explicit GuiRenderer(std::unique_ptr<Gl> gl);
  std::unique_ptr<Gl> gl_;
  bool lost_ = false;
};

}  // namespace sky
