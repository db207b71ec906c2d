#include "platform/ui/ui_system.h"

namespace sky {

UiSystem::UiSystem(World& world) : world_(world) {}
UiSystem::~UiSystem() = default;
void UiSystem::ProcessInput(Input& /*input*/) {}
void UiSystem::BeginGui() {}
void UiSystem::EndGui() {}

}  // namespace sky
