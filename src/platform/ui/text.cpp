#include "platform/ui/text.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Text);

void Text::Reflect(Fields& f) {
  f("text", text);
  f("fontSize", fontSize);
  f("color", color);
  f("alignment", alignment);
  f("bold", bold);
}

}  // namespace sky
