// Tells the level's platforms where the top HUD's widgets lie on the screen, so that the gate
// labels under them fade rather than show through.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/rect.h"

namespace sky {

class GateHudFade : public Component {
 public:
  // Tuning.
  std::vector<Ref<SceneObject>> covers;  // the widgets at the top: progress, ammo, mute button

  // Run time.
  std::vector<Rect> rects;  // the widgets' boxes this frame, as handed over

  void Reflect(Fields& f) override;
  void OnUpdate() override;
};

}  // namespace sky
