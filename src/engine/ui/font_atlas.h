// The fonts every GUI pass draws with: Roboto Regular and Bold at a ladder of sizes, rasterised
// once per process on the CPU and shared by every ImGui context, so headless worlds in tests pay
// for it only once.
#pragma once

struct ImFont;
struct ImFontAtlas;

namespace sky {

class FontAtlas {
 public:
  // Built on first use.
  static ImFontAtlas& Shared();
  // The font to scale for text `pixels` high: the smallest at least that big, so drawing scales
  // down rather than up.
  static ImFont* ForSize(float pixels, bool bold);
  // The font closest to `pixels`, for ImGui widgets that draw at the font's own size.
  static ImFont* Nearest(float pixels, bool bold);
  // True when the Roboto files were missing and ImGui's built-in font stands in.
  static bool UsingFallback();
};

}  // namespace sky
