// Drawing helpers shared by the retained UI and the immediate GUI: colour packing and aligned,
// multi-line text in a box, without allocating.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scene/math.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

struct ImDrawList;
struct ImFont;

namespace sky {

class UiPaint {
 public:
  // Pixels either way of the screen's corner, far beyond any screen. Layout can turn sound data
  // into any box (scales multiplied down a chain, a tween's overshoot); what reaches further is
  // cut or skipped, so ImGui only ever sees sizes it can count arc segments and glyphs for.
  static constexpr float kMaxCoordinate = 1e6f;

  // ImGui's packed RGBA, alpha multiplied by `alpha`; components clamped to 0..1.
  static uint32_t Pack(const Color& c, float alpha = 1);
  // `pixels` is the line height; lines break at '\n' and are aligned one by one.
  static void Text(ImDrawList& list, std::string_view text, ImFont* font, float pixels,
                   const Rect& box, TextAlign align, uint32_t color);
  // `pixels`, or less so that the widest line of `text` is at most `width` wide.
  static float FitWidth(std::string_view text, ImFont* font, float pixels, float width);
  // The box those lines cover, placed as Text places them (empty text: a point in the box).
  static Rect TextBounds(std::string_view text, ImFont* font, float pixels, const Rect& box,
                         TextAlign align);
};

}  // namespace sky
