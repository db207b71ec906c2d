// How immediate-mode GUI widgets look: font, colours, background and text alignment. A plain
// record, so data can set one and code can copy a default and change it.
#pragma once

#include "engine/data/fields.h"
#include "engine/scene/math.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace sky {

struct GuiStyle {
  float fontSize = 20;  // pixels
  bool bold = false;
  Color textColor{1, 1, 1, 1};
  Color buttonColor{0.26f, 0.59f, 0.98f, 0.4f};
  Color buttonHoveredColor{0.26f, 0.59f, 0.98f, 1};
  Color buttonActiveColor{0.06f, 0.53f, 0.98f, 1};
  Color background{0, 0, 0, 0};  // of areas and labels; alpha 0 draws none
  // Any sprite of the library: a panel picture is stretched over the box, tinted by `background`.
  Sprite backgroundSprite = Sprite::Rect;
  TextAlign alignment = TextAlign::MiddleCenter;

  void Reflect(Fields& f) {
    f("fontSize", fontSize, Range(1, 1024));
    f("bold", bold);
    f("textColor", textColor, kUnitInterval);
    f("buttonColor", buttonColor, kUnitInterval);
    f("buttonHoveredColor", buttonHoveredColor, kUnitInterval);
    f("buttonActiveColor", buttonActiveColor, kUnitInterval);
    f("background", background, kUnitInterval);
    f("backgroundSprite", backgroundSprite);
    f("alignment", alignment);
  }
};

}  // namespace sky
