#include "engine/ui/rect_transform.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(RectTransform);

void RectTransform::Reflect(Fields& f) {
  f("anchorMin", anchorMin, kUnitInterval);
  f("anchorMax", anchorMax, kUnitInterval);
  f("pivot", pivot, Range(-100, 100));
  f("position", position, kCanvasExtent);
  f("size", size, kCanvasExtent);
  f("minSizeDp", minSizeDp, Range(0, 4096));
}

Rect RectTransform::Layout(const RectTransform* rt, const Rect& parent, Vec2& scale,
                           Vec2 localScale) {
  const Vec2 anchorMin = rt ? rt->anchorMin : Vec2(0, 0);
  const Vec2 anchorMax = rt ? rt->anchorMax : Vec2(1, 1);
  const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f, 0.5f);
  const Vec2 position = rt ? rt->position : Vec2(0, 0);
  const Vec2 size = rt ? rt->size : Vec2(0, 0);
  const Vec2 span = parent.Size();
  const Vec2 spanMin = parent.min + anchorMin * span;
  const Vec2 spanMax = parent.min + anchorMax * span;
  const Vec2 pivotAt = spanMin + (spanMax - spanMin) * pivot + position * scale;
  const Vec2 ownSize = ((spanMax - spanMin) + size * scale) * localScale;
  scale *= localScale;
  Rect r;
  r.min = pivotAt - pivot * ownSize;
  r.max = r.min + ownSize;
  return r;
}

Rect RectTransform::AtLeastMinSize(const RectTransform* rt, const Rect& box, float pixelsPerDp) {
  if (!rt || !(pixelsPerDp > 0) || (rt->minSizeDp.x <= 0 && rt->minSizeDp.y <= 0)) return box;
  const Vec2 size = box.Size();
  const Vec2 grown = glm::max(size, rt->minSizeDp * pixelsPerDp);
  const Vec2 pivotAt = box.min + size * rt->pivot;
  Rect r;
  r.min = pivotAt - rt->pivot * grown;
  r.max = r.min + grown;
  return r;
}

}  // namespace sky
