#include "combat/defender.h"

#include "level/enemy_controller.h"
#include "platform/anim/animator.h"
#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Defender);

void Defender::Reflect(Fields& f) {
  f("dieEffectRecipe", dieEffectRecipe);
  f("sphereRadius", sphereRadius, NonNegative().Max(1000));
  f("health", health, NonNegative().Max(1e6));
  f("damage", damage, NonNegative().Max(1e6));
  f("attackCooldown", attackCooldown, NonNegative().Max(3600));
  f("animator", animator);
  f("enemyCont", enemyCont);
}

}  // namespace sky
