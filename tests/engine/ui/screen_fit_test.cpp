// Screen canvases on screens of other shapes than their reference: how a fitting canvas scales,
// UI kept inside the safe-area insets, and tap targets grown to a minimum size in dp.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/safe_area.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

TEST(CanvasScale, FitTakesTheTighterSideAndMatchingKeepsItsSide) {
  struct Case {
    Vec2 screen;
    CanvasScale mode;
    float scale;
    Vec2 landscapeReference{0, 0};
  } cases[] = {
      {{720, 1280}, CanvasScale::Fit, 1},
      {{1170, 2532}, CanvasScale::Fit, 1.625f},  // a tall phone: by the width
      {{1536, 2048}, CanvasScale::Fit, 1.6f},    // a tablet: by the height
      {{1280, 720}, CanvasScale::Fit, 0.5625f},  // landscape: by the height
      {{2048, 1536}, CanvasScale::Fit, 1.2f},
      {{1280, 720}, CanvasScale::MatchWidthOrHeight, 1280.0f / 720},
      {{0, 1280}, CanvasScale::Fit, 1},  // no screen yet
      // A landscape reference serves screens wider than tall only.
      {{1280, 720}, CanvasScale::Fit, 0.75f, {1280, 960}},
      {{2048, 1536}, CanvasScale::Fit, 1.6f, {1280, 960}},
      {{1170, 2532}, CanvasScale::Fit, 1.625f, {1280, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    Canvas canvas;
    canvas.scaleMode = c.mode;
    canvas.landscapeReferenceResolution = c.landscapeReference;
    EXPECT_FLOAT_EQ(canvas.ScaleFor(c.screen), c.scale);
  }
}

// A backdrop filling the screen and a 100x60 badge in the top-right corner kept in the safe area.
struct NotchedScreen {
  UiTestWorld ui;
  SceneObject& canvas = ui.MakeCanvas();
  SceneObject& backdrop = ui.world.Scene().CreateObject("Backdrop", &canvas);
  SceneObject& badge = ui.world.Scene().CreateObject("Badge", &canvas);

  NotchedScreen() {
    canvas.GetComponent<Canvas>()->scaleMode = CanvasScale::Fit;
    backdrop.AddComponent<Image>();
    badge.AddComponent<SafeArea>();
    auto& rt = badge.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(1, 0);
    rt.position = Vec2(-10, 10);
    rt.size = Vec2(100, 60);
    ui.Step();
  }
  Rect BoxOf(const SceneObject& o) {
    Rect r;
    EXPECT_TRUE(ui.world.Ui().ScreenRect(o, r));
    return r;
  }
};

TEST(SafeArea, MarkedUiKeepsInsideTheInsetsAndBackdropsReachTheEdges) {
  NotchedScreen s;
  s.ui.world.Input().SetSafeInsets({140, 20, 100, 0});
  const Rect backdrop = s.BoxOf(s.backdrop);
  EXPECT_EQ(backdrop.min, Vec2(0, 0));
  EXPECT_EQ(backdrop.max, Vec2(720, 1280));
  // The reference fits the 700x1040 safe area: 1040 / 1280 pixels to the unit.
  const float unit = 1040.0f / 1280;
  const Rect badge = s.BoxOf(s.badge);
  EXPECT_FLOAT_EQ(badge.max.x, 700 - 10 * unit);
  EXPECT_FLOAT_EQ(badge.min.y, 140 + 10 * unit);
  EXPECT_FLOAT_EQ(badge.Size().x, 100 * unit);

  // Insets that meet or cross, or are no numbers, leave a box on the screen, not a flipped one.
  const ScreenInsets bad[] = {{900, 0, 900, 0}, {NAN, -50, INFINITY, 0}};
  for (const ScreenInsets& insets : bad) {
    s.ui.world.Input().SetSafeInsets(insets);
    const Rect r = s.BoxOf(s.badge);
    EXPECT_TRUE(std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) &&
                std::isfinite(r.max.y));
    EXPECT_GE(r.Size().x, 0);
    EXPECT_GE(r.Size().y, 0);
  }
}

TEST(MinSizeDp, ATapTargetGrowsAboutItsPivotToAFingersWidth) {
  struct Case {
    const char* what;
    float pixelsPerDp;
    Vec2 screen;
    float side;  // pixels
  } cases[] = {
      {"desktop: a canvas unit is a dp", 0, {720, 1280}, 48},
      {"desktop, scaled canvas", 0, {1440, 2560}, 96},
      {"a phone at density 3", 3, {720, 1280}, 144},
      {"already bigger than the minimum", 0.5f, {720, 1280}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiTestWorld ui;
    ui.screen = glm::ivec2(c.screen);
    TapCounter& counter = ui.world.Scene().CreateObject("Handler").AddComponent<TapCounter>();
    SceneObject& canvas = ui.MakeCanvas();
    canvas.GetComponent<Canvas>()->scaleMode = CanvasScale::Fit;
    SceneObject& mute = ui.world.Scene().CreateObject("Mute", &canvas);
    auto& rt = mute.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(1, 0);
    rt.size = Vec2(40, 40);
    rt.minSizeDp = Vec2(48, 48);
    mute.AddComponent<Button>().onTap = {Ref<Component>(counter), "OnTap"};
    ui.world.Input().SetPixelsPerDp(c.pixelsPerDp);
    ui.Step();

    Rect box;
    ASSERT_TRUE(ui.world.Ui().ScreenRect(mute, box));
    EXPECT_FLOAT_EQ(box.Size().x, c.side);
    EXPECT_FLOAT_EQ(box.Size().y, c.side);
    EXPECT_FLOAT_EQ(box.max.x, c.screen.x) << "grown about the top-right pivot";
    EXPECT_FLOAT_EQ(box.min.y, 0);
    // The grown part takes taps too.
    ui.Tap({c.screen.x - c.side + 2, c.side - 2});
    EXPECT_EQ(counter.taps, 1);
  }
}

}  // namespace
}  // namespace sky::test
