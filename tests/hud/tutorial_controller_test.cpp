// The tutorial hint: invisible until 2.5 s after the level starts, then shown until the player's
// first shot, which retires it for good in the settings store: on the next stage and after a
// relaunch it is not shown again, while a player who never fired sees it again.
#include "hud/tutorial_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/panel_group.h"
#include "hud_test_world.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/temp_dir.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

// The hint beside a bare player controller, whose shots the test raises itself.
class TutorialControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(hud.world.Scene());
    player = &hud.world.Scene().CreateObject("Helicopter").AddComponent<PlayerController>();
    SceneObject& o = hud.Widget("Tutorial");
    panel = &o.AddComponent<PanelGroup>();
    panel->alpha = 0.8f;
    o.AddComponent<TutorialController>();
    hint = Ref<SceneObject>(&o);
  }

  int Seen() const { return hud.world.Settings().GetInt(TutorialController::tutorialSeenKey, 0); }

  HudTestWorld hud;
  PlayerController* player = nullptr;
  PanelGroup* panel = nullptr;
  Ref<SceneObject> hint;
};

TEST_F(TutorialControllerTest, ShowsAfterTheLevelStartsAndStaysUntilTheFirstShot) {
  EXPECT_FLOAT_EQ(panel->alpha, 0) << "invisible from creation";
  hud.StepSeconds(3);
  EXPECT_FLOAT_EQ(panel->alpha, 0) << "waits for the level to start";

  hud.game->StartGame();
  hud.StepSeconds(2.45f);
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  hud.StepSeconds(0.1f);
  EXPECT_FLOAT_EQ(panel->alpha, 1);

  // Touching the screen is not yet the shot the hint asks for.
  hud.Press({360, 640});
  hud.StepSeconds(1);
  hud.Release({360, 640});
  hud.Tap({360, 900});
  EXPECT_FLOAT_EQ(panel->alpha, 1);
  EXPECT_EQ(Seen(), 0);

  player->ShotEvent.Raise();
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  EXPECT_EQ(Seen(), 1);
  hud.StepSeconds(0.15f);
  EXPECT_TRUE(hint) << "removed 0.2 s later";
  hud.StepSeconds(0.1f);
  EXPECT_FALSE(hint);
}

TEST_F(TutorialControllerTest, AShotBeforeTheHintShowsKeepsItAwayAndRetiresIt) {
  hud.Step();
  hud.game->StartGame();
  hud.StepSeconds(1);
  player->ShotEvent.Raise();
  EXPECT_EQ(Seen(), 1);
  hud.StepSeconds(3);
  EXPECT_FALSE(hint);
}

// The shipped stage on a settings file, run twice as two launches would.
class ShippedStage {
 public:
  explicit ShippedStage(const std::string& settingsPath) : ui(Options(settingsPath)) {
    std::vector<Problem> problems;
    assets = LoadGameData(ui.world, kData, problems);
    if (!assets || !problems.empty()) {
      ADD_FAILURE() << "the shipped data does not load";
      return;
    }
    ui.world.Scenes().SetSource(assets.get());
    loaded = ui.world.Scenes().LoadNow(1);
    // Taken before the first frame, which is where a retired hint removes itself.
    for (SceneObject* root : ui.world.Scene().Roots())
      if (TutorialController* t = root->GetComponentInChildren<TutorialController>())
        hint = Ref<PanelGroup>(t->Object().GetComponent<PanelGroup>());
    loaded = loaded && hint;
    ui.Step();
  }

  // The start tap once the menu takes taps, then frames until the hint shows (false if it never
  // does within the cap).
  bool StartAndWaitForTheHint() {
    if (!StepUntilMenuIsUp(ui)) return false;
    ui.Tap({360, 900});
    for (int i = 0; i < 600 && hint && hint->alpha < 1; ++i) ui.Step();
    return hint && hint->alpha == 1;
  }

  // A drag and release once a group is loaded; false if none was loaded within the cap.
  bool Shoot() {
    PlayerController* player = PlayerController::instance.Get();
    if (!player) return false;
    for (int i = 0; i < 1200 && !(player->canShoot && player->deployableAlly); ++i) ui.Step();
    if (!(player->canShoot && player->deployableAlly)) return false;
    const int32_t ammo = player->currentAmmo;
    ui.Drag({360, 900}, {380, 820}, 8);
    ui.Release({380, 820});
    return player->currentAmmo == ammo - 1;
  }

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
  bool loaded = false;
  Ref<PanelGroup> hint;

 private:
  static WorldOptions Options(const std::string& settingsPath) {
    WorldOptions options;
    options.settingsPath = settingsPath;
    return options;
  }
};

TEST(TutorialControllerShipped, TheFirstShotRetiresTheHintAcrossARelaunch) {
  struct Case {
    const char* name;
    bool shootInFirstRun;
    bool shownInSecondRun;
  } cases[] = {
      {"the player fired", true, false},
      {"the player left before firing", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir(std::string("skydrop-tutorial-") +
                                 (c.shootInFirstRun ? "shot" : "none"));
    const std::string settings = (dir / "settings.db").string();
    {
      ShippedStage first(settings);
      ASSERT_TRUE(first.loaded);
      ASSERT_TRUE(first.StartAndWaitForTheHint()) << "a fresh store shows the hint";
      if (c.shootInFirstRun) {
        ASSERT_TRUE(first.Shoot());
        EXPECT_FLOAT_EQ(first.hint->alpha, 0) << "the shot hides it";
        for (int i = 0; i < 30; ++i) first.ui.Step();
        EXPECT_FALSE(first.hint);
      }
    }
    ShippedStage second(settings);
    ASSERT_TRUE(second.loaded);
    if (c.shownInSecondRun) {
      EXPECT_TRUE(second.StartAndWaitForTheHint());
    } else {
      EXPECT_FALSE(second.hint) << "gone from the stage's first frame";
    }
  }
}

}  // namespace
}  // namespace sky::test
