#include "engine/ui/sprite_raster.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

constexpr int kSamples = 4;  // per side of a pixel

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Distance from `p` to the segment from `a` to `b`.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

// Whether the sample `p` (pixels) is inside `shape` laid over `box`.
bool Covers(const SpriteShape& shape, Vec2 p, const Rect& box) {
  const Vec2 size = box.Size();
  const float shortSide = std::min(size.x, size.y);
  auto at = [&](Vec2 q) { return box.min + q * size; };
  switch (shape.kind) {
    case SpriteShape::Kind::Polygon: {
      // Convex: inside when on the same side of every edge, whichever way the outline turns.
      const size_t n = shape.points.size();
      if (n < 3) return false;
      bool left = false, right = false;
      for (size_t i = 0; i < n; ++i) {
        const float side =
            Cross(at(shape.points[(i + 1) % n]) - at(shape.points[i]), p - at(shape.points[i]));
        left = left || side > 0;
        right = right || side < 0;
      }
      return !(left && right);
    }
    case SpriteShape::Kind::Ellipse:
    case SpriteShape::Kind::Ring: {
      const Vec2 radius = shape.radius * size;
      if (radius.x <= 0 || radius.y <= 0) return false;
      const Vec2 d = (p - at(shape.center)) / radius;
      const float r = glm::length(d);
      if (shape.kind == SpriteShape::Kind::Ellipse) return r <= 1;
      // A stroke along the outline, as wide as the thickness across the shorter radius.
      const float half = std::max(shape.thickness * shortSide, 1.0f) * 0.5f;
      const float across = half / std::min(radius.x, radius.y);
      return std::abs(r - 1) <= across;
    }
    case SpriteShape::Kind::Line: {
      if (shape.points.size() < 2) return false;
      const float half = std::max(shape.thickness * shortSide, 1.0f) * 0.5f;
      return SegmentDistance(p, at(shape.points[0]), at(shape.points[1])) <= half;
    }
  }
  return false;
}

}  // namespace

Color SpriteRaster::Over(Color top, Color bottom) {
  const float a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

void SpriteRaster::Paint(const SpriteArt& art, const Rect& box, SpritePixels& into, Color tint) {
  if (!into.IsSound()) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(box.min.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.min.y)));
  const int x1 = std::min(into.width, static_cast<int>(std::ceil(box.max.x)));
  const int y1 = std::min(into.height, static_cast<int>(std::ceil(box.max.y)));
  for (const SpriteShape& shape : art.Shapes()) {
    const Color color{shape.color.r * tint.r, shape.color.g * tint.g, shape.color.b * tint.b,
                      shape.color.a * tint.a};
    if (color.a <= 0) continue;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int covered = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const Vec2 p{static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples};
            covered += Covers(shape, p, box) ? 1 : 0;
          }
        if (!covered) continue;
        Color& pixel = into.pixels[static_cast<size_t>(y) * static_cast<size_t>(into.width) +
                                   static_cast<size_t>(x)];
        Color top = color;
        top.a *= static_cast<float>(covered) / (kSamples * kSamples);
        pixel = Over(top, pixel);
      }
  }
}

}  // namespace sky
