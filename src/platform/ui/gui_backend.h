// Dear ImGui's SDL2 and OpenGL3 back ends for the window: feeds it events and draws its output.
// It attaches to the ImGui context current when it is created, the one the world's UiSystem
// made, so the world must outlive the window.
#pragma once

#include <memory>

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;

namespace sky {

class GuiBackend {
 public:
  // Needs the window's current GL context. Null when there is no GUI context to attach to or
  // a back end fails to start.
  static std::unique_ptr<GuiBackend> Create(SDL_Window* window, void* glContext);
  ~GuiBackend();
  GuiBackend(const GuiBackend&) = delete;
  GuiBackend& operator=(const GuiBackend&) = delete;

  void ProcessEvent(const SDL_Event& event);
  // Before the GUI pass.
  void NewFrame();
  // Keeps ImGui from changing the cursor while the game hides it.
  void SetCursorVisible(bool visible);
  // After it: draws what the pass produced.
  void RenderDrawData();

 private:
  explicit GuiBackend(ImGuiContext* context) : context_(context) {}

  ImGuiContext* context_;
  bool platform_ = false;
  bool renderer_ = false;
};

}  // namespace sky
