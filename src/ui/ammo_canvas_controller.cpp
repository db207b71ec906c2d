/*
 * Writes the count it is given into the label as plain decimal text, and does nothing while no
 * label is set.
 */
#include "ui/ammo_canvas_controller.h"

#include <string>

#include "platform/data/fields.h"
#include "platform/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(AmmoCanvasController);

void AmmoCanvasController::Reflect(Fields& f) {
  f("text", text);
}

void AmmoCanvasController::UpdateCounter(int count) {
  if (Text* label = text.Get()) label->text = std::to_string(count);
}

}  // namespace sky
