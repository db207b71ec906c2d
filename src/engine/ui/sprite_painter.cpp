#include "engine/ui/sprite_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/sprite_library.h"
#include "engine/ui/ui_paint.h"

namespace sky {

namespace {

constexpr int kEllipseSegments = 48;
constexpr float kPi = 3.14159265f;
// A non-finite box draws nothing; an enormous one is cut to UiPaint's reach.
bool Drawable(const Rect& rect, Rect& out) {
  if (!std::isfinite(rect.min.x) || !std::isfinite(rect.min.y) || !std::isfinite(rect.max.x) ||
      !std::isfinite(rect.max.y))
    return false;
  out.min = glm::clamp(rect.min, Vec2(-UiPaint::kMaxCoordinate), Vec2(UiPaint::kMaxCoordinate));
  out.max = glm::clamp(rect.max, Vec2(-UiPaint::kMaxCoordinate), Vec2(UiPaint::kMaxCoordinate));
  return true;
}

void EllipsePath(ImDrawList& list, ImVec2 center, ImVec2 radius) {
  for (int i = 0; i < kEllipseSegments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / kEllipseSegments;
    list.PathLineTo(ImVec2(center.x + std::cos(a) * radius.x, center.y + std::sin(a) * radius.y));
  }
}

// A heart in a unit box, as a path that every ray from (0.5, 0.55) crosses once, so a fan from
// that point fills it.
void HeartPath(ImDrawList& list, ImVec2 min, ImVec2 size) {
  auto at = [&](float x, float y) { return ImVec2(min.x + x * size.x, min.y + y * size.y); };
  list.PathLineTo(at(0.5f, 0.55f));
  list.PathLineTo(at(0.5f, 0.98f));
  list.PathBezierCubicCurveTo(at(0.2f, 0.75f), at(0.0f, 0.55f), at(0.0f, 0.32f), 12);
  list.PathBezierCubicCurveTo(at(0.0f, 0.05f), at(0.38f, -0.02f), at(0.5f, 0.22f), 12);
  list.PathBezierCubicCurveTo(at(0.62f, -0.02f), at(1.0f, 0.05f), at(1.0f, 0.32f), 12);
  list.PathBezierCubicCurveTo(at(1.0f, 0.55f), at(0.8f, 0.75f), at(0.5f, 0.98f), 12);
}

// A picture's colour times the tint, channel by channel.
uint32_t Tinted(const Color& c, uint32_t tint) {
  const uint32_t own = UiPaint::Pack(c);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t a = (own >> shift) & 0xFF, b = (tint >> shift) & 0xFF;
    out |= ((a * b + 127) / 255) << shift;
  }
  return out;
}

void DrawArt(ImDrawList& list, const SpriteArt& art, ImVec2 min, ImVec2 size, uint32_t tint) {
  auto at = [&](Vec2 p) { return ImVec2(min.x + p.x * size.x, min.y + p.y * size.y); };
  const float shortSide = std::min(size.x, size.y);
  for (const SpriteShape& shape : art.Shapes()) {
    const uint32_t color = Tinted(shape.color, tint);
    if ((color & IM_COL32_A_MASK) == 0) continue;
    switch (shape.kind) {
      case SpriteShape::Kind::Polygon:
        if (shape.points.size() < 3) break;
        for (const Vec2& p : shape.points) list.PathLineTo(at(p));
        list.PathFillConvex(color);
        break;
      case SpriteShape::Kind::Ellipse:
        EllipsePath(list, at(shape.center),
                    ImVec2(shape.radius.x * size.x, shape.radius.y * size.y));
        list.PathFillConvex(color);
        break;
      case SpriteShape::Kind::Ring:
        EllipsePath(list, at(shape.center),
                    ImVec2(shape.radius.x * size.x, shape.radius.y * size.y));
        list.PathStroke(color, ImDrawFlags_Closed, std::max(shape.thickness * shortSide, 1.0f));
        break;
      case SpriteShape::Kind::Line:
        if (shape.points.size() < 2) break;
        list.AddLine(at(shape.points[0]), at(shape.points[1]), color,
                     std::max(shape.thickness * shortSide, 1.0f));
        break;
    }
  }
}

}  // namespace

void SpritePainter::Draw(ImDrawList& list, const Sprite& sprite, const Rect& laidOut,
                         uint32_t color, float fill) {
  Rect rect;
  if (!Drawable(laidOut, rect) || !(fill > 0)) return;
  fill = std::min(fill, 1.0f);
  const Vec2 size = rect.Size();
  if (size.x <= 0 || size.y <= 0 || (color & IM_COL32_A_MASK) == 0) return;
  const ImVec2 min(rect.min.x, rect.min.y), max(rect.max.x, rect.max.y);
  const bool clipped = fill < 1;
  if (clipped) list.PushClipRect(min, ImVec2(min.x + size.x * fill, max.y), true);
  const float shortSide = std::min(size.x, size.y);
  const ImVec2 center((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  switch (SpriteLibrary::BuiltIn(sprite.name)) {
    case BuiltInSprite::None:
      if (const SpriteArt* art = SpriteLibrary::Art(sprite.name)) {
        DrawArt(list, *art, min, ImVec2(size.x, size.y), color);
      } else if (const uintptr_t texture = SpriteLibrary::Texture(sprite.name)) {
        list.AddImage(reinterpret_cast<ImTextureID>(texture), min, max, ImVec2(0, 0), ImVec2(1, 1),
                      color);
      }
      break;
    case BuiltInSprite::Rect:
      list.AddRectFilled(min, max, color);
      break;
    case BuiltInSprite::Rounded:
      list.AddRectFilled(min, max, color, shortSide * 0.2f);
      break;
    case BuiltInSprite::Bar:
      list.AddRectFilled(min, max, color, shortSide * 0.5f);
      break;
    case BuiltInSprite::Circle:
      EllipsePath(list, center, ImVec2(size.x * 0.5f, size.y * 0.5f));
      list.PathFillConvex(color);
      break;
    case BuiltInSprite::Ring: {
      const float thickness = shortSide * 0.15f;
      EllipsePath(list, center, ImVec2((size.x - thickness) * 0.5f, (size.y - thickness) * 0.5f));
      list.PathStroke(color, ImDrawFlags_Closed, thickness);
      break;
    }
    case BuiltInSprite::Heart: {
      // The outline is not convex: filled as a fan without the anti-aliased fringe, which would
      // draw seams along the fan's first edges.
      const ImDrawListFlags flags = list.Flags;
      list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
      HeartPath(list, min, ImVec2(size.x, size.y));
      list.PathFillConvex(color);
      list.Flags = flags;
      break;
    }
    case BuiltInSprite::Arrow: {
      const float shaftHalf = size.x * 0.18f;
      const float headBase = min.y + size.y * 0.45f;
      list.AddTriangleFilled(ImVec2(center.x, min.y), ImVec2(max.x, headBase),
                             ImVec2(min.x, headBase), color);
      list.AddRectFilled(ImVec2(center.x - shaftHalf, headBase - 0.5f),
                         ImVec2(center.x + shaftHalf, max.y), color);
      break;
    }
    case BuiltInSprite::Triangle:
      list.AddTriangleFilled(ImVec2(center.x, min.y), ImVec2(max.x, max.y), ImVec2(min.x, max.y),
                             color);
      break;
  }
  if (clipped) list.PopClipRect();
}

}  // namespace sky
