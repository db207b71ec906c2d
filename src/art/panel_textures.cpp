// Backgrounds drawn as pixels: the debug overlay's panel, a dark slate that lightens towards the
// top, with a faint grain and a thin light rim so it reads as a panel over any scene.
#include <cstdint>

#include "engine/ui/sprite_library.h"
#include "engine/ui/sprite_pixels.h"

namespace sky::art {

namespace {

// A fixed grain: the same picture on every run.
float Grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFF) / 255.0f - 0.5f;
}

SpritePixels OverlayPanel() {
  constexpr int kSize = 64;
  SpritePixels p(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float up = 1 - static_cast<float>(y) / (kSize - 1);
      const float g = Grain(x, y) * 0.03f;
      Color c{0.1f + 0.08f * up + g, 0.12f + 0.1f * up + g, 0.2f + 0.14f * up + g, 0.85f};
      const bool rim = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
      if (rim) c = {0.75f, 0.82f, 1, 0.9f};
      p.Set(x, y, c);
    }
  return p;
}

[[maybe_unused]] const bool registered = SpriteLibrary::Register("OverlayPanel", &OverlayPanel);

}  // namespace

}  // namespace sky::art
