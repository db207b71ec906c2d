#include "combat/standing_ally_poolable.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(StandingAllyPoolable);

void StandingAllyPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("mutantList", mutantList);
}

void StandingAllyPoolable::GetSpiked() {
  // The standing ally's own behaviour (hand back its enemy, return to the pool) fills this.
}

void StandingAllyPoolable::ChangeMesh(int32_t) {}

}  // namespace sky
