#include "platform/ui/gui_backend.h"

namespace sky {

std::unique_ptr<GuiBackend> GuiBackend::Create(SDL_Window* /*window*/, void* /*glContext*/) {
  return std::unique_ptr<GuiBackend>(new GuiBackend());
}
GuiBackend::~GuiBackend() = default;
void GuiBackend::ProcessEvent(const SDL_Event& /*event*/) {}
void GuiBackend::NewFrame() {}
void GuiBackend::RenderDrawData() {}

}  // namespace sky
