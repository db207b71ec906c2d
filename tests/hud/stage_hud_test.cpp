// The heads-up display as the stage canvas ships it: every widget wired to its parts and in its
// opening state before anything drives it, the tutorial hint from the start tap to the first
// shot, and the widgets and cameras answering the player's and the level's events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "hud/ammo_canvas_controller.h"
#include "hud/camera_manager.h"
#include "hud/canvas_manager.h"
#include "hud/deploy_all_indicator.h"
#include "hud/progressbar_controller.h"
#include "hud/try_again_text_controller.h"
#include "hud/tutorial_controller.h"
#include "level/level_manager.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/step_until.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

TEST(StageHudTest, OpensWithTheWidgetsAtRestAndTheHintFollowsTheStartTap) {
  UiTestWorld ui;
  std::vector<Problem> problems;
  std::unique_ptr<Assets> assets = LoadGameData(ui.world, kData, problems);
  ASSERT_TRUE(assets);
  ASSERT_TRUE(problems.empty()) << problems.front().message;
  ui.world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
  ui.Step();

  AmmoCanvasController* ammo = AmmoCanvasController::instance.Get();
  ProgressbarController* progress = ProgressbarController::instance.Get();
  ASSERT_TRUE(ammo && ammo->text);
  ASSERT_TRUE(progress && progress->fillImage);
  EXPECT_FALSE(ammo->text->text.empty());
  EXPECT_FLOAT_EQ(progress->fillImage->fillAmount, 0);

  TryAgainTextController* tryAgain = TryAgainTextController::instance.Get();
  ASSERT_TRUE(tryAgain);
  const Text* flash = tryAgain->Object().GetComponent<Text>();
  ASSERT_TRUE(flash);
  EXPECT_FALSE(flash->Enabled());

  DeployAllIndicator* boss = DeployAllIndicator::instance.Get();
  ASSERT_TRUE(boss);
  EXPECT_FALSE(boss->Object().ActiveSelf());

  TutorialController* tutorial = FindComponent<TutorialController>(ui.world.Scene());
  ASSERT_TRUE(tutorial);
  const Ref<PanelGroup> hint(tutorial->Object().GetComponent<PanelGroup>());
  ASSERT_TRUE(hint);
  EXPECT_FLOAT_EQ(hint->alpha, 0);
  EXPECT_FALSE(hint->takesInput) << "the hint must not catch the aiming drag";

  ASSERT_TRUE(StepUntilMenuIsUp(ui)) << "the menu never came up";
  ui.Tap({360, 900});
  // The hint comes a moment after the start, not with it; its delay is the controller's own test.
  int waited = 0;
  ASSERT_TRUE(testing_support::StepUntil(
      [&] {
        ui.Step();
        ++waited;
      },
      [&] { return hint->alpha == 1; }))
      << "the hint never showed";
  EXPECT_GT(waited, 30) << "the hint came with the start tap";

  // The first shot: a finger goes down, drags while a group is loaded, and lets go.
  ui.Press({360, 900});
  EXPECT_FLOAT_EQ(hint->alpha, 1) << "a finger on the screen is not yet the shot";
  PlayerController* player = PlayerController::instance.Get();
  ASSERT_TRUE(player);
  for (int i = 0; i < 1200 && !(player->canShoot && player->deployableAlly); ++i) ui.Step();
  ASSERT_TRUE(player->canShoot && player->deployableAlly) << "no group was loaded";
  for (int i = 1; i <= 8; ++i) ui.MoveTo({360.0f + 2.5f * i, 900.0f - 10 * i});
  EXPECT_FLOAT_EQ(hint->alpha, 1);
  ui.Release({380, 820});
  EXPECT_FLOAT_EQ(hint->alpha, 0);
  EXPECT_EQ(ui.world.Settings().GetInt(TutorialController::tutorialSeenKey, 0), 1);
  for (int i = 0; i < 15; ++i) ui.Step();
  EXPECT_FALSE(hint);
}

// Nothing calls the HUD or the cameras: each hears an event the player or the level raises. The
// cases run in this order on one stage, each from where the one before left it.
TEST(StageHudTest, TheWidgetsAndCamerasAnswerThePlayersAndTheLevelsEvents) {
  UiTestWorld ui;
  std::vector<Problem> problems;
  std::unique_ptr<Assets> assets = LoadGameData(ui.world, kData, problems);
  ASSERT_TRUE(assets);
  ui.world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
  ui.Step();

  PlayerController* player = PlayerController::instance.Get();
  LevelManager* level = LevelManager::instance.Get();
  AmmoCanvasController* ammo = AmmoCanvasController::instance.Get();
  ProgressbarController* progress = ProgressbarController::instance.Get();
  TryAgainTextController* tryAgain = TryAgainTextController::instance.Get();
  DeployAllIndicator* indicator = DeployAllIndicator::instance.Get();
  CameraManager* cameras = CameraManager::instance.Get();
  CanvasManager* canvas = CanvasManager::instance.Get();
  ASSERT_TRUE(player && level && ammo && ammo->text && progress && tryAgain && indicator &&
              cameras && canvas && canvas->gameCanvasGroup);
  const Text* flash = tryAgain->Object().GetComponent<Text>();
  ASSERT_TRUE(flash);
  PanelGroup& hud = *canvas->gameCanvasGroup;
  auto live = [cameras](CameraManager::CamType type) {
    const VirtualCamera* cam = cameras->GetCam(type);
    return cam && cam->priority > 0;
  };

  // Wired on the first frame, whichever started first.
  EXPECT_EQ(ammo->text->text, std::to_string(player->currentAmmo));
  EXPECT_FLOAT_EQ(progress->platformCount, static_cast<float>(level->levelPlatforms.size()));
  EXPECT_EQ(cameras->GetCam(CameraManager::CamType::Game)->follow, player->heloCamTarget);
  EXPECT_EQ(cameras->GetCam(CameraManager::CamType::Win)->follow, player->finalCamTarget);

  struct Case {
    const char* event;
    std::function<void()> raise;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"AmmoChangedEvent", [&] { player->AmmoChangedEvent.Raise(7); },
       [&] { EXPECT_EQ(ammo->text->text, "7"); }},
      {"PlatformLeftEvent", [&] { player->PlatformLeftEvent.Raise(); },
       [&] {
         EXPECT_GT(progress->progressPerIncrement, 0);
         EXPECT_FLOAT_EQ(progress->currentProgress, progress->progressPerIncrement);
       }},
      {"BossPlatformReachedEvent", [&] { player->BossPlatformReachedEvent.Raise(); },
       [&] { EXPECT_TRUE(indicator->Object().ActiveSelf()); }},
      {"PlatformResetEvent", [&] { player->PlatformResetEvent.Raise(); },
       [&] { EXPECT_TRUE(flash->Enabled()); }},
      {"FinalGroupLandedEvent",
       [&] {
         hud.alpha = 1;
         player->FinalGroupLandedEvent.Raise();
       },
       [&] {
         EXPECT_FLOAT_EQ(hud.alpha, 0);
         EXPECT_FALSE(indicator->Object().ActiveSelf());
         EXPECT_TRUE(live(CameraManager::CamType::Final));
         EXPECT_EQ(cameras->GetCam(CameraManager::CamType::Fail)->follow, player->finalCamTarget);
       }},
      {"RetryStartedEvent on a regular platform", [&] { player->RetryStartedEvent.Raise(false); },
       [&] { EXPECT_TRUE(live(CameraManager::CamType::Final)) << "the view stays"; }},
      {"RetryStartedEvent on the boss platform", [&] { player->RetryStartedEvent.Raise(true); },
       [&] {
         EXPECT_TRUE(live(CameraManager::CamType::Game));
         EXPECT_FALSE(live(CameraManager::CamType::Final));
       }},
      {"PlatformSettledEvent", [&] { level->PlatformSettledEvent.Raise(); },
       [&] { EXPECT_FLOAT_EQ(hud.alpha, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    c.raise();
    c.check();
  }
}

}  // namespace
}  // namespace sky::test
