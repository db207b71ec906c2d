#include "engine/ui/gui_backend.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/ui/gui_renderer.h"

namespace sky {

std::unique_ptr<GuiBackend> GuiBackend::Create(SDL_Window* window, void* glContext,
                                               std::string& error) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context || !window) return nullptr;
  std::unique_ptr<GuiBackend> backend(new GuiBackend(context));
  backend->platform_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  if (!backend->platform_) return nullptr;
  backend->renderer_ = GuiRenderer::Create(error);
  if (!backend->renderer_) {
    error = "the GUI cannot draw: " + error;
    return nullptr;
  }
  return backend;
}

GuiBackend::GuiBackend(ImGuiContext* context) : context_(context) {}

GuiBackend::~GuiBackend() {
  ImGui::SetCurrentContext(context_);
  renderer_.reset();
  if (platform_) ImGui_ImplSDL2_Shutdown();
}

void GuiBackend::ProcessEvent(const SDL_Event& event) {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void GuiBackend::NewFrame() {
  ImGui::SetCurrentContext(context_);
  renderer_->NewFrame();
  ImGui_ImplSDL2_NewFrame();
}

void GuiBackend::SetCursorVisible(bool visible) {
  ImGui::SetCurrentContext(context_);
  // ImGui's SDL back end shows the cursor again every frame unless told to leave it alone.
  ImGuiIO& io = ImGui::GetIO();
  if (visible) {
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  } else {
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  }
}

void GuiBackend::Lose() {
  ImGui::SetCurrentContext(context_);
  renderer_->Lose();
}

bool GuiBackend::Restore(std::string& error) {
  ImGui::SetCurrentContext(context_);
  return renderer_->Restore(error);
}

void GuiBackend::RenderDrawData() {
  ImGui::SetCurrentContext(context_);
  renderer_->Draw(ImGui::GetDrawData());
}

}  // namespace sky
