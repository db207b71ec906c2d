#include "engine/ui/sprite_pixels.h"

namespace sky {

SpritePixels::SpritePixels(int w, int h, Color fill)
    : width(w),
      height(h),
      pixels(w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0, fill) {}

void SpritePixels::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  if (i < pixels.size()) pixels[i] = c;
}

bool SpritePixels::IsSound() const {
  return width > 0 && height > 0 && width <= 4096 && height <= 4096 &&
         pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace sky
