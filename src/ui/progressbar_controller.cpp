#include "ui/progressbar_controller.h"

#include "platform/data/fields.h"
#include "platform/ui/image.h"

namespace sky {

SKY_REGISTER_COMPONENT(ProgressbarController);

void ProgressbarController::Reflect(Fields& f) {
  f("fillImage", fillImage);
}

void ProgressbarController::OnUpdate() {}

void ProgressbarController::Init(int platforms) {
  platformCount = static_cast<float>(platforms);
}

void ProgressbarController::Increment() {}

}  // namespace sky
