// Tells the platform in play how far down the screen the top HUD reaches (the lowest edge of the
// widgets it lists), so that the gate labels under it fade rather than show through it.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace sky {

class GateHudFade : public Component {
 public:
  // Tuning.
  std::vector<Ref<SceneObject>> covers;  // the widgets at the top: progress, ammo, mute button

  // Run time.
  float bottom = 0;  // screen pixels from the top, as handed over this frame

  void Reflect(Fields& f) override;
  void OnUpdate() override;
};

}  // namespace sky
