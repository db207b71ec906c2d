// A picture made of filled shapes in a unit box (x right, y down, 0..1 both ways), stretched to
// whatever box shows it. The game draws its icons with it and registers them in the
// SpriteLibrary; the engine paints them, tinted by the image's colour.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/math.h"

namespace sky {

struct SpriteShape {
  enum class Kind { Polygon, Ellipse, Ring, Line };
  Kind kind = Kind::Polygon;
  Color color;
  std::vector<Vec2> points;         // Polygon: a convex outline; Line: its two ends
  Vec2 center{0.5f}, radius{0.5f};  // Ellipse and Ring
  float thickness = 0;              // Ring and Line, as a share of the box's shorter side
};

class SpriteArt {
 public:
  SpriteArt& Rect(Vec2 min, Vec2 max, Color color);
  // Points in order around a convex outline; a concave one fills wrongly.
  SpriteArt& Polygon(std::initializer_list<Vec2> points, Color color);
  SpriteArt& Ellipse(Vec2 center, Vec2 radius, Color color);
  SpriteArt& Circle(Vec2 center, float radius, Color color) {
    return Ellipse(center, Vec2(radius), color);
  }
  SpriteArt& Ring(Vec2 center, Vec2 radius, float thickness, Color color);
  SpriteArt& Line(Vec2 from, Vec2 to, float thickness, Color color);

  // In drawing order: later shapes cover earlier ones.
  const std::vector<SpriteShape>& Shapes() const { return shapes_; }

 private:
  std::vector<SpriteShape> shapes_;
};

}  // namespace sky
