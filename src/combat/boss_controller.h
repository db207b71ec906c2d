// The boss's class-wide switch; the rest of the class comes with the combat layer.
#pragma once

namespace sky {

class BossController {
 public:
  // Survives scene loads; GameManager clears it on creation, the final landing sets it.
  static inline bool bossCanAttack = true;
};

}  // namespace sky
