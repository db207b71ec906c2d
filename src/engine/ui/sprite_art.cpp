#include "engine/ui/sprite_art.h"

namespace sky {

SpriteArt& SpriteArt::Rect(Vec2 min, Vec2 max, Color color) {
  return Polygon({min, Vec2(max.x, min.y), max, Vec2(min.x, max.y)}, color);
}

SpriteArt& SpriteArt::Polygon(std::initializer_list<Vec2> points, Color color) {
  SpriteShape& s = shapes_.emplace_back();
  s.kind = SpriteShape::Kind::Polygon;
  s.color = color;
  s.points.assign(points);
  return *this;
}

SpriteArt& SpriteArt::Ellipse(Vec2 center, Vec2 radius, Color color) {
  SpriteShape& s = shapes_.emplace_back();
  s.kind = SpriteShape::Kind::Ellipse;
  s.color = color;
  s.center = center;
  s.radius = radius;
  return *this;
}

SpriteArt& SpriteArt::Ring(Vec2 center, Vec2 radius, float thickness, Color color) {
  SpriteShape& s = shapes_.emplace_back();
  s.kind = SpriteShape::Kind::Ring;
  s.color = color;
  s.center = center;
  s.radius = radius;
  s.thickness = thickness;
  return *this;
}

SpriteArt& SpriteArt::Line(Vec2 from, Vec2 to, float thickness, Color color) {
  SpriteShape& s = shapes_.emplace_back();
  s.kind = SpriteShape::Kind::Line;
  s.color = color;
  s.points = {from, to};
  s.thickness = thickness;
  return *this;
}

}  // namespace sky
