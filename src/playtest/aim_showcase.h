// Starts the level and lets the aim line aim around a given centre from the first frame, so a
// small data folder can show the aim line, its marker and the gates it lights under scripted
// input, without a player controller. A developer's showcase, not part of a level.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

class AimLine;

class AimShowcase : public Component {
 public:
  Ref<AimLine> aimLine;
  Ref<SceneObject> aimCenter;

  void Reflect(Fields& f) override;
  void OnUpdate() override;

 private:
  bool started_ = false;
};

}  // namespace sky
