// The five-pointed star of the success panel and the menu's record, drawn in white so the image's
// colour shows it lit or dim.
#include <cmath>

#include "platform/ui/sprite_art.h"
#include "platform/ui/sprite_library.h"

namespace sky::art {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr float kPi = 3.14159265f;

// A point of the star's outline: `i` counts the ten corners from the top tip, tips on the even
// ones. The centre sits a little low so the star looks centred in its box.
Vec2 Corner(int i) {
  const float radius = i % 2 == 0 ? 0.5f : 0.2f;
  const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
  return {0.5f + radius * std::cos(a), 0.53f + radius * std::sin(a)};
}

// The painter fills convex outlines only: the inner pentagon, then a triangle per tip.
SpriteArt Star() {
  SpriteArt art;
  art.Polygon({Corner(1), Corner(3), Corner(5), Corner(7), Corner(9)}, kWhite);
  for (int tip = 0; tip < 10; tip += 2)
    art.Polygon({Corner((tip + 9) % 10), Corner(tip), Corner(tip + 1)}, kWhite);
  return art;
}

[[maybe_unused]] const bool registered = SpriteLibrary::Register("Star", &Star);

}  // namespace

}  // namespace sky::art
