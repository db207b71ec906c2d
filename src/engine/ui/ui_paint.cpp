#include "engine/ui/ui_paint.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace sky {

uint32_t UiPaint::Pack(const Color& c, float alpha) {
  // NaN from bad arithmetic upstream must not reach the float-to-byte conversion.
  auto channel = [](float v) {
    return static_cast<uint32_t>((v >= 0 ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f);
  };
  return channel(c.r) << IM_COL32_R_SHIFT | channel(c.g) << IM_COL32_G_SHIFT |
         channel(c.b) << IM_COL32_B_SHIFT | channel(c.a * alpha) << IM_COL32_A_SHIFT;
}

namespace {

// Calls `line(x, y, begin, end, width)` for each non-empty line of `text` in `box`, from the top.
template <class Line>
void EachLine(std::string_view text, ImFont& font, float pixels, const Rect& box, TextAlign align,
              Line&& line) {
  const int a = static_cast<int>(align);
  const int column = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const float height = pixels * static_cast<float>(lines);
  float y = row == 0   ? box.min.y
            : row == 1 ? (box.min.y + box.max.y - height) * 0.5f
                       : box.max.y - height;
  const char* begin = text.data();
  const char* const end = begin + text.size();
  for (;;) {
    const char* lineEnd = std::find(begin, end, '\n');
    if (lineEnd > begin) {
      const float width = font.CalcTextSizeA(pixels, FLT_MAX, 0, begin, lineEnd).x;
      const float x = column == 0   ? box.min.x
                      : column == 1 ? (box.min.x + box.max.x - width) * 0.5f
                                    : box.max.x - width;
      line(x, y, begin, lineEnd, width);
    }
    if (lineEnd == end) break;
    y += pixels;
    begin = lineEnd + 1;
  }
}

}  // namespace

void UiPaint::Text(ImDrawList& list, std::string_view text, ImFont* font, float pixels,
                   const Rect& box, TextAlign align, uint32_t color) {
  // Sizes and places from a runaway scale chain: text that large or that far off is no text.
  constexpr float kMaxPixels = 1e5f;
  auto near = [&](float v) { return std::fabs(v) <= kMaxCoordinate; };  // false for NaN
  if (text.empty() || !font || !(pixels > 0) || pixels > kMaxPixels ||
      (color & IM_COL32_A_MASK) == 0)
    return;
  if (!near(box.min.x) || !near(box.min.y) || !near(box.max.x) || !near(box.max.y)) return;
  EachLine(text, *font, pixels, box, align,
           [&](float x, float y, const char* begin, const char* end, float /*width*/) {
             // Whole pixels keep glyphs sharp.
             list.AddText(font, pixels, ImVec2(std::floor(x + 0.5f), std::floor(y + 0.5f)), color,
                          begin, end);
           });
}

float UiPaint::FitWidth(std::string_view text, ImFont* font, float pixels, float width) {
  if (text.empty() || !font || !(pixels > 0) || !(width > 0)) return pixels;
  float widest = 0;
  EachLine(text, *font, pixels, Rect{}, TextAlign::UpperLeft,
           [&](float, float, const char*, const char*, float w) { widest = std::max(widest, w); });
  return widest > width ? pixels * width / widest : pixels;
}

Rect UiPaint::TextBounds(std::string_view text, ImFont* font, float pixels, const Rect& box,
                         TextAlign align) {
  Rect bounds{box.Center(), box.Center()};
  if (text.empty() || !font || !(pixels > 0)) return bounds;
  bool first = true;
  EachLine(text, *font, pixels, box, align,
           [&](float x, float y, const char*, const char*, float width) {
             const Rect line{{x, y}, {x + width, y + pixels}};
             bounds.min = first ? line.min : glm::min(bounds.min, line.min);
             bounds.max = first ? line.max : glm::max(bounds.max, line.max);
             first = false;
           });
  return bounds;
}

}  // namespace sky
