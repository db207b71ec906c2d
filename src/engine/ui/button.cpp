#include "engine/ui/button.h"

#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/services/log.h"

namespace sky {

SKY_REGISTER_COMPONENT(Button);

void Button::Reflect(Fields& f) {
  f("onTap", onTap);
}

bool Button::Tap() {
  Component* target = onTap.target.Get();
  if (!target) {
    Log().Warn("button " + Object().Path() + " was tapped but has no target");
    return false;
  }
  auto call = FindMethod(*target, onTap.method);
  if (!call) {
    Log().Error("button " + Object().Path() + ": " + target->Object().Path() +
                " lists no method \"" + onTap.method + "\"");
    return false;
  }
  call(*target);
  return true;
}

}  // namespace sky
