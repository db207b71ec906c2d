// A tappable UI box: a press and a release both over it (and not covered by other UI that takes
// input) call the method its data names, once, right after the frame's input was read.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/tap_target.h"

namespace sky {

class Button final : public Component {
 public:
  TapTarget onTap;

  void Reflect(Fields& f) override;

  // Calls the bound method now. False, with a log line, when the target is gone or lists no
  // such method (possible only for bindings made in code; data is checked on load).
  bool Tap();
};

}  // namespace sky
