// A text label in its UI box: Roboto Regular or Bold, any size, aligned in the box; lines break
// at '\n' only.
#pragma once

#include <string>

#include "engine/data/enum_names.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

SKY_ENUM(TextAlign, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
         LowerLeft, LowerCenter, LowerRight);

class Text final : public Component {
 public:
  std::string text;
  float fontSize = 32;  // canvas units
  Color color;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;

  void Reflect(Fields& f) override;
};

}  // namespace sky
