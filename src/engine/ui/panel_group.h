// A group of UI: its alpha multiplies into everything below it, and while it does not take
// input nothing below it can be tapped, so an invisible panel lets taps through.
#pragma once

#include "engine/scene/component.h"

namespace sky {

class PanelGroup final : public Component {
 public:
  float alpha = 1;  // 0..1
  bool takesInput = true;

  void Reflect(Fields& f) override;
};

}  // namespace sky
