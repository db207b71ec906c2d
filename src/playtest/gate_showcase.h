// Sets gates up the way a platform does, so a small data folder can show every kind of gate in
// a screenshot: each listed gate gets its configuration at the start, and the gates listed as
// aimed at are asked for their outline every frame of a time window. A developer's showcase, not
// part of a level.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "level/gate_controller.h"

namespace sky {

class GateShowcase : public Component {
 public:
  std::vector<Ref<GateController>> gates;
  std::vector<GateController::GateConfig> configs;  // one per gate, in the same order
  GateController::BaseGateSize baseSizes;
  std::vector<Ref<GateController>> aimedAt;
  float aimFrom = 0;  // seconds since the start
  float aimUntil = 0;

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace sky
