#include "platform/ui/image.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Image);

void Image::Reflect(Fields& f) {
  f("color", color);
  f("sprite", sprite);
  f("fillAmount", fillAmount);
  f("hitTarget", hitTarget);
}

}  // namespace sky
