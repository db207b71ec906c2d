// The two faces of the sound switch: a speaker sending out waves while the sound is on, the same
// speaker beside a cross while it is off. Drawn in white, so the image's colour tints them.
#include <cmath>

#include "engine/ui/sprite_art.h"
#include "engine/ui/sprite_library.h"

namespace sky::art {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr float kPi = 3.14159265f;
constexpr float kStroke = 0.07f;

SpriteArt Speaker() {
  SpriteArt art;
  art.Rect({0.12f, 0.37f}, {0.3f, 0.63f}, kWhite);
  art.Polygon({{0.28f, 0.37f}, {0.5f, 0.17f}, {0.5f, 0.83f}, {0.28f, 0.63f}}, kWhite);
  return art;
}

// An arc about the cone's mouth, as a band of quads that meet edge to edge: each is convex, and
// a few polygons cost the painter far less than rounded joints would.
void Wave(SpriteArt& art, float radius) {
  constexpr int kSegments = 6;
  constexpr float kHalfSpan = 0.3f * kPi;
  const Vec2 center{0.46f, 0.5f};
  const float inner = radius - kStroke / 2, outer = radius + kStroke / 2;
  auto along = [&](int i) {
    const float a = -kHalfSpan + 2 * kHalfSpan * static_cast<float>(i) / kSegments;
    return Vec2(std::cos(a), std::sin(a));
  };
  for (int i = 0; i < kSegments; ++i) {
    const Vec2 from = along(i), to = along(i + 1);
    art.Polygon(
        {center + from * inner, center + from * outer, center + to * outer, center + to * inner},
        kWhite);
  }
}

SpriteArt SoundOn() {
  SpriteArt art = Speaker();
  Wave(art, 0.17f);
  Wave(art, 0.31f);
  return art;
}

SpriteArt SoundOff() {
  SpriteArt art = Speaker();
  art.Line({0.6f, 0.33f}, {0.9f, 0.67f}, kStroke + 0.01f, kWhite);
  art.Line({0.6f, 0.67f}, {0.9f, 0.33f}, kStroke + 0.01f, kWhite);
  return art;
}

// Names as scene data gives them to the sound switch's icon.
[[maybe_unused]] const bool registered =
    SpriteLibrary::Register("SoundOn", &SoundOn) && SpriteLibrary::Register("SoundOff", &SoundOff);

}  // namespace

}  // namespace sky::art
