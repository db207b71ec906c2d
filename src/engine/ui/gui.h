// The immediate-mode GUI that components use from OnGui: fixed areas on the screen holding a
// column of labels and buttons, rows of equal columns inside, each widget drawn in a GuiStyle.
// Coordinates are screen pixels from the top-left. Calls outside the GUI pass do nothing.
#pragma once

#include <string_view>

#include "engine/ui/gui_style.h"
#include "engine/ui/rect.h"

namespace sky {

class Gui {
 public:
  void BeginArea(const Rect& rect, const GuiStyle& style);
  void EndArea();
  // The next `columns` widgets share one row in equal widths.
  void BeginHorizontal(int columns);
  void EndHorizontal();
  // Height 0: one line of the style's font.
  void Label(std::string_view text, const GuiStyle& style, float height = 0);
  // True in the frame the button is clicked (pressed and released over it).
  bool Button(std::string_view text, const GuiStyle& style, float height = 0);

 private:
  friend class UiSystem;
  void BeginFrame(float displayScale);
  void EndFrame();
  // Width of the next widget and whether it continues a row.
  float NextWidth();

  bool inFrame_ = false;
  float displayScale_ = 1;  // display units per screen pixel
  int areaCount_ = 0;
  int areaDepth_ = 0;
  int columns_ = 0;
  int column_ = 0;
  float rowWidth_ = 0;
};

}  // namespace sky
