#include "engine/ui/panel_group.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(PanelGroup);

void PanelGroup::Reflect(Fields& f) {
  f("alpha", alpha, kUnitInterval);
  f("takesInput", takesInput);
}

}  // namespace sky
