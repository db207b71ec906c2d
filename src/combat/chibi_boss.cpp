#include "combat/chibi_boss.h"

#include "platform/data/fields.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(ChibiBoss);

void ChibiBoss::Reflect(Fields& f) {
  Defender::Reflect(f);
  f("hpBarCradle", hpBarCradle);
  f("hpBar", hpBar);
  f("hpText", hpText);
}

}  // namespace sky
