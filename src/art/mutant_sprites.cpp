// The five mutant pictures a mutant gate shows, one per variant its figures turn into: a round
// badge in the variant's colour with a face that tells the variants apart at a glance.
#include <cmath>

#include "engine/ui/sprite_art.h"
#include "engine/ui/sprite_library.h"

namespace sky::art {

namespace {

constexpr Color kInk{0.12f, 0.1f, 0.16f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr float kPi = 3.14159265f;

SpriteArt Badge(Color fill) {
  SpriteArt art;
  art.Circle({0.5f, 0.5f}, 0.48f, kInk);
  art.Circle({0.5f, 0.5f}, 0.43f, fill);
  return art;
}

// Horns: the first variant.
SpriteArt Horned() {
  SpriteArt art = Badge({0.3f, 0.72f, 0.34f, 1});
  const Color horn{0.95f, 0.9f, 0.75f, 1};
  art.Polygon({{0.27f, 0.16f}, {0.41f, 0.38f}, {0.3f, 0.44f}}, horn);
  art.Polygon({{0.73f, 0.16f}, {0.7f, 0.44f}, {0.59f, 0.38f}}, horn);
  art.Circle({0.5f, 0.58f}, 0.23f, {0.72f, 0.93f, 0.55f, 1});
  art.Line({0.37f, 0.48f}, {0.46f, 0.53f}, 0.035f, kInk);
  art.Line({0.63f, 0.48f}, {0.54f, 0.53f}, 0.035f, kInk);
  art.Circle({0.42f, 0.58f}, 0.035f, kInk);
  art.Circle({0.58f, 0.58f}, 0.035f, kInk);
  art.Line({0.41f, 0.69f}, {0.59f, 0.69f}, 0.035f, kInk);
  return art;
}

// A helmet with a visor slit and a crest.
SpriteArt Armoured() {
  SpriteArt art = Badge({0.25f, 0.45f, 0.85f, 1});
  art.Rect({0.45f, 0.14f}, {0.55f, 0.32f}, {0.9f, 0.25f, 0.2f, 1});
  art.Ellipse({0.5f, 0.52f}, {0.25f, 0.27f}, {0.82f, 0.85f, 0.9f, 1});
  art.Rect({0.3f, 0.47f}, {0.7f, 0.55f}, kInk);
  art.Line({0.5f, 0.58f}, {0.5f, 0.74f}, 0.03f, {0.55f, 0.58f, 0.65f, 1});
  return art;
}

// One big eye and two fangs.
SpriteArt Cyclops() {
  SpriteArt art = Badge({0.58f, 0.3f, 0.78f, 1});
  art.Ellipse({0.5f, 0.55f}, {0.27f, 0.28f}, {0.85f, 0.75f, 0.95f, 1});
  art.Circle({0.5f, 0.49f}, 0.13f, kWhite);
  art.Circle({0.5f, 0.5f}, 0.065f, kInk);
  art.Circle({0.47f, 0.47f}, 0.02f, kWhite);
  art.Rect({0.39f, 0.68f}, {0.61f, 0.73f}, kInk);
  art.Polygon({{0.42f, 0.68f}, {0.47f, 0.68f}, {0.445f, 0.76f}}, kWhite);
  art.Polygon({{0.53f, 0.68f}, {0.58f, 0.68f}, {0.555f, 0.76f}}, kWhite);
  return art;
}

// A crown of spikes around a grinning head.
SpriteArt Spiky() {
  SpriteArt art = Badge({0.95f, 0.55f, 0.15f, 1});
  const Vec2 c{0.5f, 0.54f};
  const Color spike{0.55f, 0.25f, 0.05f, 1};
  for (int i = 0; i < 9; ++i) {
    const float a = kPi * (1.05f + 0.9f * static_cast<float>(i) / 8);  // over the top half
    const Vec2 d{std::cos(a), std::sin(a)};
    const Vec2 side{-d.y, d.x};
    art.Polygon({c + d * 0.18f + side * 0.07f, c + d * 0.4f, c + d * 0.18f - side * 0.07f}, spike);
  }
  art.Circle(c, 0.22f, {1, 0.86f, 0.35f, 1});
  art.Line({0.39f, 0.47f}, {0.46f, 0.51f}, 0.04f, kInk);
  art.Line({0.61f, 0.47f}, {0.54f, 0.51f}, 0.04f, kInk);
  art.Polygon({{0.4f, 0.6f}, {0.6f, 0.6f}, {0.5f, 0.68f}}, kInk);
  return art;
}

// A crowned champion with a confident grin: the strongest variant, and a gate that helps, so
// nothing in it may read as danger.
SpriteArt Champion() {
  SpriteArt art = Badge({0.16f, 0.64f, 0.62f, 1});
  const Color gold{1, 0.82f, 0.2f, 1};
  art.Polygon({{0.3f, 0.34f}, {0.3f, 0.17f}, {0.42f, 0.34f}}, gold);
  art.Polygon({{0.38f, 0.34f}, {0.5f, 0.13f}, {0.62f, 0.34f}}, gold);
  art.Polygon({{0.58f, 0.34f}, {0.7f, 0.17f}, {0.7f, 0.34f}}, gold);
  art.Circle({0.5f, 0.17f}, 0.035f, {0.9f, 0.25f, 0.3f, 1});
  art.Circle({0.5f, 0.58f}, 0.22f, {0.98f, 0.84f, 0.68f, 1});
  art.Rect({0.3f, 0.33f}, {0.7f, 0.39f}, gold);
  art.Circle({0.42f, 0.54f}, 0.035f, kInk);
  art.Circle({0.58f, 0.54f}, 0.035f, kInk);
  art.Line({0.41f, 0.65f}, {0.5f, 0.7f}, 0.035f, kInk);
  art.Line({0.5f, 0.7f}, {0.59f, 0.65f}, 0.035f, kInk);
  return art;
}

// Names as scene data gives them to a gate's pictures.
[[maybe_unused]] const bool registered =
    SpriteLibrary::Register("Mutant1", &Horned) && SpriteLibrary::Register("Mutant2", &Armoured) &&
    SpriteLibrary::Register("Mutant3", &Cyclops) && SpriteLibrary::Register("Mutant4", &Spiky) &&
    SpriteLibrary::Register("Mutant5", &Champion);

}  // namespace

}  // namespace sky::art
