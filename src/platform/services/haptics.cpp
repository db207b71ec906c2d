#include "platform/services/haptics.h"

#include "platform/scene/world.h"

namespace sky {

void Haptics::Impact(HapticStrength strength) {
  if (observer_) observer_(strength);
  if (device_) device_(strength);
}

Haptics& Component::Haptics() const { return GetWorld().Haptics(); }

}  // namespace sky
