// An axis-aligned box on the screen in pixels from the top-left, y growing downwards like pointer
// input: what UI layout produces and hit tests read.
#pragma once

#include "engine/scene/math.h"

namespace sky {

struct Rect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  // Whether the two boxes share any area, or come within `margin` pixels of each other.
  bool Overlaps(const Rect& o, float margin = 0) const {
    return min.x < o.max.x + margin && o.min.x < max.x + margin && min.y < o.max.y + margin &&
           o.min.y < max.y + margin;
  }
};

}  // namespace sky
