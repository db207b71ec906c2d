// One platform's content in a level definition: how many enemies and spikes it holds and its
// gates. The level manager names it LevelManager::Phase; it lives on its own so the platform,
// which the level manager's fields name in turn, can take it.
#pragma once

#include <cstdint>
#include <vector>

#include "level/gate_controller.h"

namespace sky {

struct LevelPhase {
  int32_t enemyCount = 0;
  int32_t spikeCount = 0;
  std::vector<GateController::GateConfig> gates;  // any order; grouped by ring at set-up

  void Reflect(Fields& f);
  friend bool operator==(const LevelPhase&, const LevelPhase&) = default;
};

}  // namespace sky
