#include "level/spike_controller.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(SpikeController);

void SpikeController::Reflect(Fields& f) {
  f("meshTransform", meshTransform);
  f("killRadius", killRadius);
  f("killMask", killMask);
}

void SpikeController::OnTriggerEnter(Collider&) {}

}  // namespace sky
