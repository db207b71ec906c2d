// The stage canvas as it ships: the try-again label stands out from its plate over every sky the
// stages use, and the menu shows the stage's best stars, or nothing before it is cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "engine/render/color_space.h"
#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "flow/game_manager.h"
#include "hud/best_stars.h"
#include "hud/canvas_manager.h"
#include "hud/try_again_text_controller.h"
#include "level/ambiance_manager.h"
#include "level/level_manager.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

// Relative luminance of a gamma-encoded colour, as the accessibility guidelines define it.
double Luminance(Color c) {
  const Color linear = LinearFromSrgb(c);
  return 0.2126 * linear.r + 0.7152 * linear.g + 0.0722 * linear.b;
}

double Contrast(Color a, Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` laid over an opaque `bottom` the way the screen blends it: in gamma-encoded values.
Color Over(Color top, Color bottom) {
  const float a = top.a;
  return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a),
          top.b * a + bottom.b * (1 - a), 1};
}

class ShippedStages : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<Problem> problems;
    assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets);
    ASSERT_TRUE(problems.empty()) << problems.front().message;
    ui.world.Scenes().SetSource(assets.get());
  }

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
};

TEST_F(ShippedStages, TryAgainStandsOutFromItsPlateOverEverySky) {
  std::set<PlatformController::Theme> themes;
  for (int stage = 1; stage < ui.world.Scenes().SceneCount(); ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(ui.world.Scenes().LoadNow(stage));
    const AmbianceManager* ambiance = FindComponent<AmbianceManager>(ui.world.Scene());
    const LevelManager* level = FindComponent<LevelManager>(ui.world.Scene());
    const TryAgainTextController* flash = FindComponent<TryAgainTextController>(ui.world.Scene());
    ASSERT_TRUE(ambiance && level && flash);
    themes.insert(level->levelTheme);
    const Text* label = flash->Object().GetComponent<Text>();
    const Image* plate = flash->Object().GetComponent<Image>();
    ASSERT_TRUE(label && plate) << "the label sits on a plate of its own object";
    EXPECT_GE(label->color.a, 1.0f);
    EXPECT_GE(plate->color.a, 0.85f) << "a plate the scene shows through is no plate";

    // The sky from its top to its horizon, and the fog that far things fade into.
    for (const Color sky : {ambiance->skyColor, ambiance->horizonColor, ambiance->fogColor}) {
      const Color behind = Over(plate->color, sky);
      EXPECT_GE(Contrast(label->color, behind), 4.5)
          << "over (" << sky.r << ", " << sky.g << ", " << sky.b << ")";
    }
  }
  EXPECT_EQ(themes.size(), 3u) << "every theme's sky was checked";
}

TEST_F(ShippedStages, TheMenuShowsTheStagesBestStars) {
  struct Case {
    const char* name;
    int stored;  // -1: no key
    bool shown;
    int lit;
  } cases[] = {
      {"never cleared", -1, false, 0},
      {"cleared with two", 2, true, 2},
      {"cleared with three", 3, true, 3},
      {"a hand-edited store", 9, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.world.Settings().DeleteKey(GameManager::BestStarsKey(2));
    if (c.stored >= 0) ui.world.Settings().SetInt(GameManager::BestStarsKey(2), c.stored);
    ASSERT_TRUE(ui.world.Scenes().LoadNow(2));
    BestStars* row = FindComponent<BestStars>(ui.world.Scene());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->stars.size(), 3u);
    ui.Step();
    EXPECT_EQ(row->Object().ActiveInHierarchy(), c.shown);
    if (!c.shown) continue;
    int lit = 0;
    for (const Ref<Image>& star : row->stars) {
      ASSERT_TRUE(star);
      if (star->color == row->earnedColor)
        ++lit;
      else
        EXPECT_EQ(star->color, row->missedColor);
    }
    EXPECT_EQ(lit, c.lit);
    // On the screen, under the level label rather than over it.
    const CanvasManager* canvas = CanvasManager::instance.Get();
    ASSERT_TRUE(canvas && canvas->levelText);
    Rect box, label;
    ASSERT_TRUE(ui.world.Ui().ScreenRect(row->Object(), box));
    ASSERT_TRUE(ui.world.Ui().ScreenRect(canvas->levelText->Object(), label));
    EXPECT_GE(box.min.x, 0);
    EXPECT_LE(box.max.x, 720);
    EXPECT_GE(box.min.y, label.max.y);
  }
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

// The playable build as it ships: its one stage's continue shows the full-game panel instead of
// a next stage, and a tap on it, on its button or anywhere else, sends the player to the
// address build.json gives, each tap once; before the panel shows, nothing is opened.
TEST_F(ShippedStages, APlayableBuildEndsOnTheFullGamePanel) {
  ASSERT_TRUE(assets->UsePlayable());
  const std::string url = assets->PlayableBuild()->fullGameUrl;
  ASSERT_EQ(url.rfind("https://", 0), 0u) << url;
  ui.world.Scenes().SetFullGameUrl(url);
  const int last = ui.world.Scenes().SceneCount() - 1;
  ASSERT_GE(last, 1);
  ASSERT_TRUE(ui.world.Scenes().LoadNow(last));
  for (int i = 0; i < 90; ++i) ui.Step();
  CanvasManager* canvas = CanvasManager::instance.Get();
  ASSERT_TRUE(canvas && canvas->fullGameCanvasGroup);
  canvas->OnTapFullGame();
  EXPECT_TRUE(ui.opened.empty()) << "no panel yet, nothing to open";

  canvas->OnTapContinue();
  EXPECT_TRUE(canvas->FullGameShown());
  for (int i = 0; i < 90; ++i) ui.Step();
  EXPECT_FALSE(ui.world.Scenes().HasPendingLoad()) << "no stage follows the sample's last";
  EXPECT_EQ(ui.world.Scenes().ActiveSceneIndex(), last);
  EXPECT_FLOAT_EQ(canvas->fullGameCanvasGroup->alpha, 1);

  std::vector<Button*> buttons;
  canvas->fullGameCanvasGroup->Object().GetComponentsInChildren(buttons);
  const Button* play = nullptr;
  for (const Button* b : buttons)
    if (b->Object().Name() == "FullGameButton") play = b;
  ASSERT_TRUE(play);
  Rect rect;
  ASSERT_TRUE(ui.world.Ui().ScreenRect(play->Object(), rect));
  ui.Tap(rect.Center());
  ui.Tap({40, 60});
  EXPECT_EQ(ui.opened, (std::vector<std::string>{url, url}));
}

}  // namespace
}  // namespace sky::test
