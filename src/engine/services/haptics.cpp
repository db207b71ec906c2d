#include "engine/services/haptics.h"

namespace sky {

void Haptics::Impact(HapticStrength strength) {
  if (observer_) observer_(strength);
  if (device_) device_(strength);
}

}  // namespace sky
