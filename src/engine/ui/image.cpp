#include "engine/ui/image.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Image);

void Image::Reflect(Fields& f) {
  f("color", color, kUnitInterval);
  f("sprite", sprite);
  f("fillAmount", fillAmount, kUnitInterval);
  f("hitTarget", hitTarget);
}

}  // namespace sky
