#include "engine/ui/world_text.h"

#include "engine/data/fields.h"
#include "engine/ui/ui_system.h"

namespace sky {

SKY_REGISTER_COMPONENT(WorldText);

void WorldText::Reflect(Fields& f) {
  f("text", text);
  f("size", size, Range(0, 10000));
  f("color", color, kUnitInterval);
  f("bold", bold);
  f("depthTest", depthTest);
}

void WorldText::OnEnable() {
  Ui().Add(*this);
}

void WorldText::OnDisable() {
  Ui().Remove(*this);
}

}  // namespace sky
