// A picture as pixels, drawn in code and shown through a GPU texture: for backgrounds that shapes
// cannot make (gradients, grain). Registered in the SpriteLibrary and stretched over the box
// that shows it, tinted like any sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/math.h"

namespace sky {

struct SpritePixels {
  int width = 0, height = 0;
  std::vector<Color> pixels;  // rows from the top, `width` per row

  SpritePixels() = default;
  SpritePixels(int w, int h, Color fill = {0, 0, 0, 0});
  // Out-of-range pixels are ignored.
  void Set(int x, int y, Color c);
  // Whether the size and the pixel count agree and a texture can hold it.
  bool IsSound() const;
};

}  // namespace sky
