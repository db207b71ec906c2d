#include "combat/attacker.h"

#include "platform/anim/animator.h"
#include "platform/data/field_limits.h"
#include "platform/data/fields.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(Attacker);

void Attacker::Reflect(Fields& f) {
  f("sphereRadius", sphereRadius, NonNegative().Max(1000));
  f("health", health, Range(0, 1e6));
  f("maxHp", maxHp, Range(0, 100000000));
  f("damage", damage, Range(0, 1e6));
  f("attackCooldown", attackCooldown, Range(0, 3600));
  f("animator", animator);
  f("isBoss", isBoss);
  f("hpBarCradle", hpBarCradle);
  f("hpBar", hpBar);
  f("hpText", hpText);
  f("healthBar", healthBar);
}

}  // namespace sky
