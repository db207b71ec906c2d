// The sound switch as the stage canvas ships it: a tap mutes or unmutes, both copies show it, the
// choice outlives a restart on a settings file, and the tap is never also a start or a shot.
#include "hud/mute_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/ui/image.h"
#include "flow/game_manager.h"
#include "flow/sound_manager.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/temp_dir.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";
constexpr int kBootScene = 0;
constexpr int kFirstStage = 1;

// The shipped game on a settings file, entered at one scene of the build.
class ShippedGame {
 public:
  ShippedGame(const std::string& settingsPath, int scene) : ui(Options(settingsPath)) {
    std::vector<Problem> problems;
    assets = LoadGameData(ui.world, kData, problems);
    if (!assets || !problems.empty()) {
      ADD_FAILURE() << "the shipped data does not load";
      return;
    }
    ui.world.Scenes().SetSource(assets.get());
    loaded = ui.world.Scenes().LoadNow(scene);
    ui.Step();
  }

  // The switch under the panel `panel` ("MainMenu" or "Game") and the centre of its box.
  MuteButton* Switch(const char* panel, Vec2& center) {
    std::vector<MuteButton*> buttons;
    for (SceneObject* root : ui.world.Scene().Roots()) root->GetComponentsInChildren(buttons);
    for (MuteButton* button : buttons) {
      const SceneObject* parent = button->Object().Parent();
      Rect rect;
      if (!parent || parent->Name() != panel || !ui.world.Ui().ScreenRect(button->Object(), rect))
        continue;
      center = rect.Center();
      return button;
    }
    return nullptr;
  }

  bool Muted() const { return ui.world.Audio().Muted(); }
  int StoredChoice() const { return ui.world.Settings().GetInt(SoundManager::soundMutedKey, -1); }
  static bool ShowsMuted(const MuteButton& button) {
    const Image* icon = button.icon.Get();
    return icon && icon->sprite == button.soundOffSprite;
  }

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
  bool loaded = false;

 private:
  static WorldOptions Options(const std::string& settingsPath) {
    WorldOptions options;
    options.settingsPath = settingsPath;
    return options;
  }
};

TEST(MuteButtonTest, TheMenuSwitchMutesWithoutStartingAndTheChoiceOutlivesARestart) {
  testing_support::TempDir dir("skydrop-mute");
  const std::string settings = (dir / "settings.db").string();
  {
    ShippedGame game(settings, kFirstStage);
    ASSERT_TRUE(game.loaded);
    EXPECT_FALSE(game.Muted());
    EXPECT_TRUE(game.ui.world.Audio().MusicPlaying());
    Vec2 menuAt, hudAt;
    MuteButton* menu = game.Switch("MainMenu", menuAt);
    MuteButton* hud = game.Switch("Game", hudAt);
    ASSERT_TRUE(menu && hud);
    EXPECT_FALSE(ShippedGame::ShowsMuted(*menu));
    // The menu fades in before it takes taps.
    ASSERT_TRUE(StepUntilMenuIsUp(game.ui)) << "the menu never came up";

    game.ui.Tap(menuAt);
    game.ui.Step();
    EXPECT_TRUE(game.Muted());
    EXPECT_EQ(game.StoredChoice(), 1);
    EXPECT_TRUE(ShippedGame::ShowsMuted(*menu));
    EXPECT_TRUE(ShippedGame::ShowsMuted(*hud)) << "the game panel's copy must follow";
    const GameManager* manager = GameManager::instance.Get();
    ASSERT_TRUE(manager);
    EXPECT_FALSE(manager->isLevelActive) << "the full-screen start button took the tap too";
  }

  // A new process on the same file: the boot scene, or a run that opens a stage directly.
  for (const int scene : {kBootScene, kFirstStage}) {
    SCOPED_TRACE("entered at scene " + std::to_string(scene));
    ShippedGame game(settings, scene);
    ASSERT_TRUE(game.loaded);
    EXPECT_TRUE(game.Muted());
    EXPECT_TRUE(game.ui.world.Audio().MusicPlaying()) << "muted still plays, silently";
  }

  {
    ShippedGame game(settings, kFirstStage);
    Vec2 at;
    MuteButton* menu = game.Switch("MainMenu", at);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(ShippedGame::ShowsMuted(*menu));
    ASSERT_TRUE(StepUntilMenuIsUp(game.ui)) << "the menu never came up";
    game.ui.Tap(at);
    EXPECT_FALSE(game.Muted());
    EXPECT_EQ(game.StoredChoice(), 0);
  }
  ShippedGame again(settings, kBootScene);
  EXPECT_FALSE(again.Muted());
}

TEST(MuteButtonTest, ATapOnTheGamePanelSwitchFiresNoShotWhereATapBesideItDoes) {
  ShippedGame game(":memory:", kFirstStage);
  ASSERT_TRUE(game.loaded);
  ASSERT_TRUE(StepUntilMenuIsUp(game.ui)) << "the menu never came up";
  game.ui.Tap({360, 900});
  PlayerController* player = PlayerController::instance.Get();
  ASSERT_TRUE(player);
  for (int i = 0; i < 900 && !(player->canShoot && player->deployableAlly); ++i) game.ui.Step();
  ASSERT_TRUE(player->canShoot && player->deployableAlly) << "no group was loaded";
  const int32_t ammo = player->currentAmmo;

  Vec2 at;
  ASSERT_TRUE(game.Switch("Game", at));
  game.ui.Tap(at);
  for (int i = 0; i < 5; ++i) game.ui.Step();
  EXPECT_TRUE(game.Muted());
  EXPECT_EQ(player->currentAmmo, ammo) << "the switch's tap fired a shot";

  // The same tap a little below the switch is a shot: the check above can tell one.
  game.ui.Tap({at.x, at.y + 120});
  for (int i = 0; i < 5; ++i) game.ui.Step();
  EXPECT_EQ(player->currentAmmo, ammo - 1);
  EXPECT_TRUE(game.Muted());
}

}  // namespace
}  // namespace sky::test
