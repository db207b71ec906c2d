// The ring around the active platform that the player aims in: the platforms place their spikes
// in it and the standing allies gather inside it. The aim line is one; as it comes later in the
// include order, it tells this ring where to find it.
#pragma once

#include "engine/scene/component.h"

namespace sky {

class AimRing : public Component {
 public:
  // Tuning.
  float innerRadius = 0;  // nearest an aim point may be to the aim centre
  float outerRadius = 0;  // farthest an aim point may be; also scales the barrel's pitch

  // The aim ring in play, or null when there is none.
  static AimRing* Find() { return find_ ? find_() : nullptr; }
  // Set once, by the aim line's own code when the program starts.
  static void SetFinder(AimRing* (*find)()) { find_ = find; }

 private:
  static inline AimRing* (*find_)() = nullptr;
};

}  // namespace sky
