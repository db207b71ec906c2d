// The biggest fight one group makes, for --crowd N: once the menu is up it starts the level,
// waits for the helicopter to settle at the first platform, gives that platform `enemies`
// enemies and fires one group of `allies` (up to the group's cap) at its centre. It writes one
// "crowd" trace line as the group leaves, and logs the shot and the clearing, so a page or a
// profile can time the fight between them without the cost of a full trace.
// Lives on a keep-alive object; a developer's measure, not part of a level.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"

namespace sky {

class CrowdFight : public Component {
 public:
  int32_t allies = 300;
  int32_t enemies = 15;
  float menuSeconds = 1.5f;    // the menu on screen before the start
  float settleSeconds = 3.5f;  // from the start to the shot: the helicopter reaches its orbit
  float giveUpSeconds = 30;    // no platform or group by then: log once and stop

  void Reflect(Fields& f) override;
  void OnUpdate() override;

 private:
  enum class Phase : uint8_t { Menu, Settling, Done };
  void Fire();
  void OnCleared();

  Phase phase_ = Phase::Menu;
  double phaseStart_ = 0;
  int64_t firedFrame_ = 0;
};

}  // namespace sky
