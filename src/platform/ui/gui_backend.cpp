#include "platform/ui/gui_backend.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/render/gl_api.h"
#include "platform/ui/sprite_textures.h"

namespace sky {

std::unique_ptr<GuiBackend> GuiBackend::Create(SDL_Window* window, void* glContext) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context || !window) return nullptr;
  std::unique_ptr<GuiBackend> backend(new GuiBackend(context));
  backend->platform_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  if (!backend->platform_) return nullptr;
  backend->renderer_ = ImGui_ImplOpenGL3_Init(kGlslVersion);
  if (!backend->renderer_) return nullptr;
  return backend;
}

GuiBackend::~GuiBackend() {
  ImGui::SetCurrentContext(context_);
  if (renderer_) {
    // Textures go first, while the renderer is still up.
    SpriteTextures::Release();
    ImGui_ImplOpenGL3_Shutdown();
  }
  if (platform_) ImGui_ImplSDL2_Shutdown();
}

void GuiBackend::ProcessEvent(const SDL_Event& event) {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void GuiBackend::NewFrame() {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  SpriteTextures::Upload();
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

void GuiBackend::RenderDrawData() {
  ImGui::SetCurrentContext(context_);
  Draw(ImGui::GetDrawData());
}

void GuiBackend::Draw(ImDrawData* data) {
  if (data) ImGui_ImplOpenGL3_RenderDrawData(data);
#ifndef __EMSCRIPTEN__
  // Debian's back end is built for desktop GL: on the ES context its saving and restoring of the
  // polygon mode and of primitive restart are errors that change nothing. They are taken here,
  // so a check after the frame finds only the engine's own.
  while (glGetError() != GL_NO_ERROR) {
  }
#endif
}

}  // namespace sky
