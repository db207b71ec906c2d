// Dear ImGui's SDL2 and OpenGL3 back ends for the window: feeds it events and draws its output.
#pragma once

#include <memory>

union SDL_Event;
struct SDL_Window;

namespace sky {

class GuiBackend {
 public:
  // Needs the window's current GL context.
  static std::unique_ptr<GuiBackend> Create(SDL_Window* window, void* glContext);
  ~GuiBackend();

  void ProcessEvent(const SDL_Event& event);
  // Before the GUI pass.
  void NewFrame();
  // After it: draws what the pass produced.
  void RenderDrawData();

 private:
  GuiBackend() = default;
};

}  // namespace sky
