// Dear ImGui's SDL2 and OpenGL3 back ends for the window: feeds it events and draws its output.
// It attaches to the ImGui context current when it is created, the one the world's UiSystem
// made, so the world must outlive the window.
#pragma once

#include <memory>

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;
struct ImDrawData;

namespace sky {

class GuiBackend {
 public:
  // The shading language of the window's GL ES 3.0 context (WebGL 2 in a browser).
  static constexpr const char* kGlslVersion = "#version 300 es";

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
  // Draws a pass's output with the GL back end of the current ImGui context, as the window does.
  static void Draw(ImDrawData* data);

 private:
  explicit GuiBackend(ImGuiContext* context) : context_(context) {}

  ImGuiContext* context_;
  bool platform_ = false;
  bool renderer_ = false;
};

}  // namespace sky
