// The five-pointed star of the success panel and the menu's record, drawn in white so the image's
// colour shows it lit or dim.
#include <cmath>

#include "engine/ui/sprite_art.h"
#include "engine/ui/sprite_library.h"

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

// `inner` moved on along the edge that comes from `tip`: still inside the star, since each edge
// line of a star runs on between the pentagon and the next tip.
Vec2 PastCorner(Vec2 tip, Vec2 inner) {
  return inner + (inner - tip) * 0.3f;
}

// The painter fills convex outlines only: the inner pentagon, then a triangle per tip. Each
// triangle reaches past its base into the pentagon, so no seam of the two edges' smoothing shows.
SpriteArt Star() {
  SpriteArt art;
  art.Polygon({Corner(1), Corner(3), Corner(5), Corner(7), Corner(9)}, kWhite);
  for (int tip = 0; tip < 10; tip += 2) {
    const Vec2 point = Corner(tip);
    art.Polygon(
        {PastCorner(point, Corner((tip + 9) % 10)), point, PastCorner(point, Corner(tip + 1))},
        kWhite);
  }
  return art;
}

[[maybe_unused]] const bool registered = SpriteLibrary::Register("Star", &Star);

}  // namespace

}  // namespace sky::art
