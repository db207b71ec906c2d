#include "combat/standing_ally_poolable.h"

namespace sky {

SKY_REGISTER_COMPONENT(StandingAllyPoolable);

void StandingAllyPoolable::GetSpiked() {
  // The standing ally's own behaviour (hand back its enemy, return to the pool) fills this.
}

}  // namespace sky
