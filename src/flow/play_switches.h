// The two class-wide switches of play. They live here, below the game's folders that read them,
// so that GameManager can reset them on creation; the classes they belong to name them as their
// own (`StandingAllyPoolable::alliesCanMove`, `BossController::bossCanAttack`). Both are true
// when the program starts and survive scene loads.
#pragma once

namespace sky {

struct PlaySwitches {
  static inline bool alliesCanMove = true;
  static inline bool bossCanAttack = true;
};

}  // namespace sky
