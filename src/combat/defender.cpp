#include "combat/defender.h"

#include "level/enemy_controller.h"
#include "platform/anim/animator.h"
#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Defender);

void Defender::Reflect(Fields& f) {
  f("dieEffectRecipe", dieEffectRecipe);
  f("sphereRadius", sphereRadius);
  f("health", health);
  f("damage", damage);
  f("attackCooldown", attackCooldown);
  f("animator", animator);
  f("enemyCont", enemyCont);
}

}  // namespace sky
