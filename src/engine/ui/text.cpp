#include "engine/ui/text.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(Text);

void Text::Reflect(Fields& f) {
  f("text", text);
  f("fontSize", fontSize, Range(1, 4096));
  f("color", color, kUnitInterval);
  f("alignment", alignment);
  f("bold", bold);
}

}  // namespace sky
