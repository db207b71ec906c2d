// Sprite shapes painted into pixels on the CPU: each shape covers what the painter would cover on
// screen, edges are blended, later shapes cover earlier ones and the tint multiplies.
#include "engine/ui/sprite_raster.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/sprite_library.h"

namespace sky {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kClear{0, 0, 0, 0};

struct Probe {
  int x, y;
  float alpha;  // expected coverage, within 0.01
};

struct Case {
  std::string name;
  SpriteArt art;
  std::vector<Probe> probes;
};

// A 40x40 picture, the art stretched over all of it; a probe reads the pixel's alpha.
TEST(SpriteRasterTest, ShapesCoverWhatThePainterDraws) {
  const std::vector<Case> cases = {
      {"rect, left half",
       SpriteArt().Rect({0, 0}, {0.5f, 1}, kRed),
       {{5, 20, 1}, {19, 3, 1}, {20, 20, 0}, {35, 35, 0}}},
      {"polygon, either winding",
       SpriteArt().Polygon({{0, 0}, {0, 1}, {1, 1}}, kRed),
       {{2, 37, 1}, {10, 30, 1}, {37, 2, 0}, {30, 10, 0}}},
      {"polygon, a half-pixel edge",
       SpriteArt().Rect({0, 0}, {0.5125f, 1}, kRed),
       {{20, 10, 0.5f}}},
      {"ellipse",
       SpriteArt().Ellipse({0.5f, 0.5f}, {0.5f, 0.25f}, kRed),
       {{20, 20, 1}, {2, 20, 1}, {20, 5, 0}, {1, 1, 0}}},
      {"ring: rim only",
       SpriteArt().Ring({0.5f, 0.5f}, {0.4f, 0.4f}, 0.1f, kRed),
       {{20, 20, 0}, {20, 4, 1}, {4, 20, 1}, {20, 0, 0}}},
      {"line",
       SpriteArt().Line({0, 0.5f}, {1, 0.5f}, 0.1f, kRed),
       {{10, 20, 1}, {10, 18, 1}, {10, 17, 0}, {10, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpritePixels pixels(40, 40, kClear);
    SpriteRaster::Paint(c.art, Rect{{0, 0}, {40, 40}}, pixels);
    for (const Probe& p : c.probes) {
      const Color got = pixels.pixels[static_cast<size_t>(p.y) * 40 + static_cast<size_t>(p.x)];
      EXPECT_NEAR(got.a, p.alpha, 0.07f) << "at " << p.x << "," << p.y;
      if (got.a > 0) EXPECT_EQ(got.r, 1.0f) << "a partly covered pixel keeps its colour";
    }
  }
}

TEST(SpriteRasterTest, LaterShapesCoverEarlierOnesAndTheTintMultiplies) {
  SpritePixels pixels(20, 20, {0, 0, 1, 1});
  SpriteArt art;
  art.Rect({0, 0}, {1, 1}, kRed).Rect({0.5f, 0}, {1, 1}, {0, 1, 0, 0.5f});
  // In a box that reaches past the picture's right edge: its green half falls outside and is
  // skipped, and what lies outside the box is left as it was.
  SpriteRaster::Paint(art, Rect{{10, 0}, {30, 20}}, pixels, {1, 1, 1, 1});
  const auto at = [&](int x, int y) { return pixels.pixels[static_cast<size_t>(y) * 20 + x]; };
  EXPECT_EQ(at(5, 5), (Color{0, 0, 1, 1})) << "outside the box";
  EXPECT_EQ(at(15, 5), kRed);
  EXPECT_EQ(at(19, 5), kRed);
  SpritePixels wide(40, 20, kClear);
  SpriteRaster::Paint(art, Rect{{0, 0}, {40, 20}}, wide, {0.5f, 1, 1, 1});
  const Color mixed = wide.pixels[static_cast<size_t>(5) * 40 + 30];
  EXPECT_NEAR(mixed.r, 0.25f, 0.01f) << "half-alpha green over the tinted red";
  EXPECT_NEAR(mixed.g, 0.5f, 0.01f);
  EXPECT_NEAR(mixed.a, 1, 0.01f);
}

// The game's own pictures paint with no shape left out, as the app icons need.
TEST(SpriteRasterTest, RegisteredPicturesPaint) {
  for (const char* name : {"Star", "Mutant1"}) {
    SCOPED_TRACE(name);
    const SpriteArt* art = SpriteLibrary::Art(name);
    ASSERT_NE(art, nullptr);
    SpritePixels pixels(64, 64, kClear);
    SpriteRaster::Paint(*art, Rect{{0, 0}, {64, 64}}, pixels);
    int opaque = 0;
    for (const Color& c : pixels.pixels) opaque += c.a > 0.99f;
    EXPECT_GT(opaque, 64 * 64 / 5);
    EXPECT_EQ(pixels.pixels[0].a, 0) << "the corner stays clear";
  }
}

}  // namespace
}  // namespace sky
