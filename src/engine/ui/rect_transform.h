// Where a UI object sits inside its parent's box: anchors as fractions of the parent (y down),
// a size added to the anchored span and an offset of the pivot, both in canvas units. The object's
// local scale scales the box about its pivot and everything inside it. A UI object without one
// fills its parent.
#pragma once

#include "engine/data/field_limits.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/ui/rect.h"

namespace sky {

class RectTransform final : public Component {
 public:
  // Sizes and offsets in canvas units, which a canvas's reference resolution (at most 16384)
  // sets the scale of; negative sizes shrink a stretched box.
  static constexpr Limits kCanvasExtent = Range(-100000, 100000);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0, 0};  // of the pivot from its anchored place
  Vec2 size{100, 100};  // added to the anchored span: the whole size for point anchors
  // The box grows about its pivot to at least this many density-independent pixels (a
  // finger-sized tap target on any screen); 0 for no minimum.
  Vec2 minSizeDp{0, 0};

  void Reflect(Fields& f) override;

  // The box of an object in pixels inside `parent`, with `scale` pixels per canvas unit, which
  // becomes the scale for its children. No RectTransform: it fills the parent.
  static Rect Layout(const RectTransform* rt, const Rect& parent, Vec2& scale, Vec2 localScale);
  // `box` grown about its pivot to minSizeDp, with `pixelsPerDp` screen pixels to the dp.
  static Rect AtLeastMinSize(const RectTransform* rt, const Rect& box, float pixelsPerDp);
};

}  // namespace sky
