// Draws the built-in sprites onto an ImGui draw list: filled shapes, clipped from the left for a
// fill amount below 1.
#pragma once

#include <cstdint>

#include "platform/ui/rect.h"
#include "platform/ui/sprite.h"

struct ImDrawList;

namespace sky {

class SpritePainter {
 public:
  // `color` is ImGui's packed RGBA; `fill` (0..1) keeps that share of the width from the left.
  static void Draw(ImDrawList& list, Sprite sprite, const Rect& rect, uint32_t color,
                   float fill = 1);
};

}  // namespace sky
