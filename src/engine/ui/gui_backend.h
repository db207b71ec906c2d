// Dear ImGui for the window: SDL2's platform back end feeds it events, and GuiRenderer draws its
// output.
// It attaches to the ImGui context current when it is created, the one the world's UiSystem
// made, so the world must outlive the window.
#pragma once

#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;

namespace sky {

class GuiRenderer;

class GuiBackend {
 public:
  // Needs the window's current GL context. Null when there is no GUI context to attach to, or
  // when a back end fails to start, with `error` saying why.
  static std::unique_ptr<GuiBackend> Create(SDL_Window* window, void* glContext,
                                            std::string& error);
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
  // The GL context was lost, or a new one replaced it (GuiRenderer's Lose and Restore).
  void Lose();
  bool Restore(std::string& error);

 private:
  explicit GuiBackend(ImGuiContext* context);

  ImGuiContext* context_;
  bool platform_ = false;
  std::unique_ptr<GuiRenderer> renderer_;
};

}  // namespace sky
