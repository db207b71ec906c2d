#include "player/flying_ally_poolable.h"

#include "platform/data/field_limits.h"
#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(FlyingAllyPoolable);

void FlyingAllyPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("mutantList", mutantList);
}

void FlyingAllyPoolable::ChangeMesh(int32_t) {}

}  // namespace sky
