// A sprite filling its UI box: a built-in shape in `color`, or a registered picture tinted by it
// (white shows it as drawn). `fillAmount` keeps that share of the width from the left: progress
// and health bars.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/ui/sprite.h"

namespace sky {

class Image final : public Component {
 public:
  Color color;
  Sprite sprite = Sprite::Rect;
  float fillAmount = 1;  // 0..1
  // Whether a press over it counts as over the UI (and reaches a button above it).
  bool hitTarget = true;

  void Reflect(Fields& f) override;
};

}  // namespace sky
