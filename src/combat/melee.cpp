#include "combat/melee.h"

namespace sky {

void Melee::ReflectMelee(Fields& f) {
  f("opponentLayers", opponentLayers);
  f("punchSound", punchSound);
  f("hitSound", hitSound);
  f("deathSound", deathSound);
}

}  // namespace sky
