// Draws sprites onto an ImGui draw list: the built-in shapes and the registered pictures, clipped
// from the left for a fill amount below 1.
#pragma once

#include <cstdint>

#include "engine/ui/rect.h"
#include "engine/ui/sprite.h"

struct ImDrawList;

namespace sky {

class SpritePainter {
 public:
  // `color` is ImGui's packed RGBA: a built-in shape's colour, a picture's tint. `fill` (0..1)
  // keeps that share of the width from the left. An unknown name draws nothing.
  static void Draw(ImDrawList& list, const Sprite& sprite, const Rect& rect, uint32_t color,
                   float fill = 1);
};

}  // namespace sky
