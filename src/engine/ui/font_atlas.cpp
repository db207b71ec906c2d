#include "engine/ui/font_atlas.h"

#include <imgui.h>

#include <cmath>
#include <filesystem>

namespace sky {

namespace {

constexpr float kSizes[] = {16, 20, 24, 32, 40, 48, 64, 96};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);
constexpr const char* kRegular =
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";

struct Shared {
  ImFontAtlas atlas;
  ImFont* fonts[2][kSizeCount] = {};
  bool fallback = false;

  Shared() {
    atlas.TexDesiredWidth = 2048;
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    std::error_code ec;
    fallback = !std::filesystem::exists(kRegular, ec) || !std::filesystem::exists(kBold, ec);
    for (int weight = 0; weight < 2 && !fallback; ++weight) {
      for (int i = 0; i < kSizeCount; ++i) {
        ImFontConfig config;
        // Large glyphs gain nothing from horizontal oversampling; it would triple the atlas.
        config.OversampleH = kSizes[i] <= 24 ? 2 : 1;
        config.OversampleV = 1;
        fonts[weight][i] = atlas.AddFontFromFileTTF(weight ? kBold : kRegular, kSizes[i], &config);
        if (!fonts[weight][i]) fallback = true;
      }
    }
    if (fallback) {
      atlas.Clear();
      ImFont* font = atlas.AddFontDefault();
      for (auto& weight : fonts)
        for (ImFont*& f : weight) f = font;
    }
    atlas.Build();
  }
};

Shared& Instance() {
  static Shared shared;
  return shared;
}

}  // namespace

ImFontAtlas& FontAtlas::Shared() {
  return Instance().atlas;
}

ImFont* FontAtlas::ForSize(float pixels, bool bold) {
  auto& fonts = Instance().fonts[bold ? 1 : 0];
  for (int i = 0; i < kSizeCount; ++i)
    if (kSizes[i] >= pixels) return fonts[i];
  return fonts[kSizeCount - 1];
}

ImFont* FontAtlas::Nearest(float pixels, bool bold) {
  auto& fonts = Instance().fonts[bold ? 1 : 0];
  int best = 0;
  for (int i = 1; i < kSizeCount; ++i)
    if (std::abs(kSizes[i] - pixels) < std::abs(kSizes[best] - pixels)) best = i;
  return fonts[best];
}

bool FontAtlas::UsingFallback() {
  return Instance().fallback;
}

}  // namespace sky
