// A picture as pixels, drawn in code and shown through a GPU texture: for backgrounds that shapes
// cannot make (gradients, grain). Registered in the SpriteLibrary and stretched over the box
// that shows it, tinted like any sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/math.h"

namespace sky {

struct SpritePixels {
  int width = 0, height = 0;
  std::vector<Color> pixels;  // rows from the top, `width` per row

  SpritePixels() = default;
  SpritePixels(int w, int h, Color fill = {0, 0, 0, 0})
      : width(w),
        height(h),
        pixels(w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0, fill) {}
  // Out-of-range pixels are ignored.
  void Set(int x, int y, Color c) {
    if (x >= 0 && y >= 0 && x < width && y < height && IsSound())
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
  }
  // Whether the size and the pixel count agree and a texture can hold it.
  bool IsSound() const {
    return width > 0 && height > 0 && width <= 4096 && height <= 4096 &&
           pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
  }
};

}  // namespace sky
