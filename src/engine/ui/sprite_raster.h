// Paints a SpriteArt picture into pixels on the CPU, as the GUI's painter draws it on screen:
// for pictures made outside a GL context (the web build's app icons at build time).
#pragma once

#include "engine/scene/math.h"
#include "engine/ui/rect.h"
#include "engine/ui/sprite_art.h"
#include "engine/ui/sprite_pixels.h"

namespace sky {

class SpriteRaster {
 public:
  // Paints `art` stretched over `box` (pixels of `into`, rows from the top) over what `into`
  // holds, each shape's colour times `tint`; edges are smoothed by 4x4 samples a pixel. Pixels
  // outside `into` are skipped.
  static void Paint(const SpriteArt& art, const Rect& box, SpritePixels& into,
                    Color tint = {1, 1, 1, 1});
  // `top` over `bottom`, both with straight (not premultiplied) alpha.
  static Color Over(Color top, Color bottom);
};

}  // namespace sky
