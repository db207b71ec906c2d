// The player's side of a level on the first shipped stage, headless: shots and their carry-over
// from platform to platform, the group that rides along hidden, the retry when shots and allies
// run out, and the final group that starts the boss fight. Enemies are killed by hand here
// (through the platform's death report), since the fight is not part of this.
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/attacker.h"
#include "combat/chibi_boss.h"
#include "combat/defender.h"
#include "combat/standing_ally_poolable.h"
#include "core/list_holder.h"
#include "core/logger.h"
#include "core/pooling_manager.h"
#include "engine/camera/virtual_camera.h"
#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "hud/camera_manager.h"
#include "hud/canvas_manager.h"
#include "hud/try_again_text_controller.h"
#include "level/enemy_controller.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "support/step_until.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";
constexpr Vec2 kScreenMiddle{360, 900};

class PlayerControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Problem> problems;
    assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets && problems.empty());
    ui.world.Scenes().SetSource(assets.get());
    ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
    ASSERT_TRUE(WaitFor([] {
      const CanvasManager* canvas = CanvasManager::instance.Get();
      return canvas && canvas->mainMenuCanvasGroup && canvas->mainMenuCanvasGroup->takesInput;
    })) << "the menu never took input";
    ui.Tap(kScreenMiddle);  // the menu's start tap
    // Doors, the way to the first platform, the first group loaded.
    ASSERT_TRUE(WaitFor([this] {
      player = PlayerController::instance.Get();
      return player && player->canShoot && player->deployableAlly;
    })) << "the first platform was never ready";
    level = LevelManager::instance.Get();
    ASSERT_TRUE(level);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ui.Step();
  }
  bool WaitFor(const std::function<bool()>& done) {
    return testing_support::StepUntil([this] { ui.Step(); }, done);
  }
  bool Reloaded() {
    return WaitFor([this] { return bool(player->deployableAlly); });
  }
  // The helicopter stands at platform `index` with the aim on it.
  bool ArrivedAt(int index) {
    return WaitFor([this, index] {
      return player->currentPlatformIndex == index && AimLine::instance->isActive;
    });
  }
  bool AllLanded() {
    return WaitFor([this] { return player->groupsInFlight.empty(); });
  }
  void GoToTheBossPlatform() {
    for (size_t i = 0; i + 1 < level->levelPlatforms.size(); ++i) {
      ClearActivePlatform();
      ASSERT_TRUE(ArrivedAt(static_cast<int>(i) + 1)) << "never reached platform " << i + 1;
    }
  }
  // A tap aims where the last drag left the aim (the centre, before any) and fires.
  void Fire() {
    ASSERT_TRUE(player->deployableAlly) << "no group loaded";
    ui.Tap(kScreenMiddle);
  }
  void ClearActivePlatform() {
    PlatformController* platform = player->GetActivePlatform();
    ASSERT_TRUE(platform);
    const std::vector<Ref<EnemyController>> enemies = platform->enemyList;
    for (const Ref<EnemyController>& enemy : enemies)
      if (enemy) platform->OnEnemyDeath(*enemy);
  }
  int Priority(CameraManager::CamType type) const {
    return CameraManager::instance->GetCam(type)->priority;
  }

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
  PlayerController* player = nullptr;
  LevelManager* level = nullptr;
};

TEST_F(PlayerControllerTest, UnusedShotsCarryOverAndTheLoadedGroupRidesAlongHidden) {
  EXPECT_EQ(player->currentAmmo, 3);
  Fire();
  EXPECT_EQ(player->currentAmmo, 2);
  ASSERT_TRUE(Reloaded());
  const Ref<DeployableAllyController> loaded = player->deployableAlly;
  ASSERT_TRUE(loaded);

  ClearActivePlatform();
  ui.Step();
  EXPECT_FALSE(loaded->Object().ActiveSelf()) << "hidden for the trip";
  ASSERT_TRUE(ArrivedAt(1));
  EXPECT_EQ(player->currentPlatformIndex, 1);
  EXPECT_EQ(player->GetActivePlatform(), level->levelPlatforms[1].Get());
  EXPECT_FALSE(level->levelPlatforms[0]->gateParent->ActiveSelf());
  EXPECT_TRUE(level->levelPlatforms[1]->gateParent->ActiveSelf());
  EXPECT_EQ(player->deployableAlly, loaded) << "the same group, not a new one";
  EXPECT_TRUE(loaded->Object().ActiveSelf());
  EXPECT_EQ(player->currentAmmo, 5) << "2 left + 3 for the platform";
  EXPECT_EQ(player->lastPlatformAmmo, 5);
}

TEST_F(PlayerControllerTest, TheRetryComesOnlyWhenShotsAndAlliesAreGoneWithEnemiesLeft) {
  const TryAgainTextController* tryAgain = TryAgainTextController::instance.Get();
  ASSERT_TRUE(tryAgain);
  const Text* flash = tryAgain->Object().GetComponent<Text>();
  for (int shot = 0; shot < 3; ++shot) {
    Fire();
    if (shot < 2) {
      ASSERT_TRUE(Reloaded());
    }
  }
  ui.Step();
  EXPECT_EQ(player->currentAmmo, 0);
  EXPECT_GT(player->currentAlly, 0) << "groups in the air count";
  ASSERT_TRUE(AllLanded());  // its standing allies count until they go
  EXPECT_GT(player->currentAlly, 0);
  // The allies fall in the fight.
  PoolingManager::instance->ReclaimPool(PoolingManager::instance->FindRecipe("StandingAlly"));
  EXPECT_EQ(player->currentAlly, 0);
  // The door, a frame, the reset.
  const int32_t retries = player->retries;
  ASSERT_TRUE(WaitFor([&] { return player->retries > retries && AimLine::instance->isActive; }))
      << "no retry";
  EXPECT_EQ(player->currentAmmo, 3) << "the shots held when the platform began";
  EXPECT_TRUE(flash->Enabled()) << "the try-again text flashes";
  EXPECT_EQ(player->GetActivePlatform(), level->levelPlatforms[0].Get());
  EXPECT_EQ(player->GetActivePlatform()->enemyCount,
            player->GetActivePlatform()->startingEnemyCount);
}

TEST_F(PlayerControllerTest, OnlyTheGroupOfTheLastShotStartsTheBossFight) {
  GoToTheBossPlatform();
  PlatformController* boss = player->GetActivePlatform();
  ASSERT_TRUE(boss && boss->isBossPhase);
  const PanelGroup* hud = CanvasManager::instance->gameCanvasGroup.Get();
  ASSERT_TRUE(hud);

  while (player->currentAmmo > 1) {
    Fire();
    ASSERT_TRUE(Reloaded());
  }
  ASSERT_TRUE(AllLanded());  // an earlier group lands with a shot still in hand: nothing starts
  EXPECT_EQ(Priority(CameraManager::CamType::Final), 0);
  EXPECT_TRUE(boss->gateParent->ActiveSelf());

  Fire();
  EXPECT_EQ(player->currentAmmo, 0);
  ASSERT_TRUE(AllLanded());
  EXPECT_TRUE(boss->chibiBoss) << "the final landing was announced";
  EXPECT_FLOAT_EQ(hud->alpha, 0) << "the game HUD steps aside for the fight";
  EXPECT_FALSE(boss->gateParent->ActiveSelf());
  EXPECT_FALSE(AimLine::instance->isActive);
  EXPECT_EQ(CameraManager::instance->GetCam(CameraManager::CamType::Fail)->follow,
            player->finalCamTarget);
}

// The last shot's group cut to nothing at a gate ends at once, while the group fired before it is
// still in the air: the fight waits for that one, so its allies merge into the boss unit instead
// of landing beside a fight they can never join.
TEST_F(PlayerControllerTest, TheBossFightWaitsForEveryGroupInTheAir) {
  GoToTheBossPlatform();
  PlatformController* boss = player->GetActivePlatform();
  ASSERT_TRUE(boss && boss->isBossPhase);
  player->reloadDelay = 0;  // the next group loads at once
  while (player->currentAmmo > 2) {
    Fire();
    ASSERT_TRUE(AllLanded());
  }
  Fire();
  Frames(3);
  ASSERT_TRUE(player->deployableAlly);
  DeployableAllyController* last = player->deployableAlly.Get();
  Fire();
  ASSERT_EQ(player->currentAmmo, 0);
  Frames(2);
  ASSERT_EQ(player->groupsInFlight.size(), 2u);
  // A subtracting gate takes every figure of the last group before the first one lands: the
  // group reports its end, as it does at such a gate, and is cleaned up.
  player->DeployableAllyLanded(*last);
  last->CleanUp();
  Frames(1);
  EXPECT_FALSE(boss->chibiBoss) << "a group is still in the air";
  EXPECT_EQ(Priority(CameraManager::CamType::Final), 0);
  EXPECT_TRUE(AllLanded());
  EXPECT_TRUE(boss->chibiBoss) << "the fight starts once the last group in the air is down";
}

// A lost boss fight is tried again with a rebuilt chibi boss at the centre. The allies of the
// retry's first shots land beside it and are held: neither side strikes, so the boss stands
// until the last shot's group lands and the merged unit takes it on.
TEST_F(PlayerControllerTest, AfterARetryHeldAlliesLeaveTheRebuiltChibiBossToTheBossFight) {
  GoToTheBossPlatform();
  PlatformController* boss = player->GetActivePlatform();
  ASSERT_TRUE(boss && boss->isBossPhase);
  player->reloadDelay = 0;  // the next group loads at once
  const auto FireAtTheCentre = [&](int shots) {
    for (int shot = 0; shot < shots; ++shot) {
      ASSERT_TRUE(WaitFor([&] { return bool(player->deployableAlly); }));
      Fire();
    }
  };

  FireAtTheCentre(player->currentAmmo);
  ASSERT_TRUE(WaitFor([&] { return bool(boss->currrntPlayerBoss); })) << "no first boss fight";
  // The player's boss unit falls: the fight is lost and the platform is tried again with the
  // shots held on arrival.
  boss->currrntPlayerBoss->GetComponent<Attacker>()->TakeDamage(1e6f);
  ASSERT_TRUE(WaitFor([&] {
    return player->currentAmmo == player->lastPlatformAmmo && AimLine::instance->isActive;
  }));
  EXPECT_FALSE(StandingAllyPoolable::alliesCanMove);
  const Ref<SceneObject> rebuilt = boss->chibiBoss;
  ASSERT_TRUE(rebuilt);
  const Defender* chibi = rebuilt->GetComponent<Defender>();
  const float chibiHealth = chibi->health;

  FireAtTheCentre(player->currentAmmo - 1);
  ASSERT_TRUE(WaitFor([&] { return player->groupsInFlight.empty(); }));
  std::vector<const Attacker*> held;
  for (const Ref<SceneObject>& ally : ListHolder::instance->attackers)
    if (ally) held.push_back(ally->GetComponent<Attacker>());
  ASSERT_FALSE(held.empty());
  // Some cooldowns of both sides, with the boss in reach of the allies at the centre.
  float cooldown = chibi->attackCooldown;
  for (const Attacker* ally : held) cooldown = std::max(cooldown, ally->attackCooldown);
  Frames(static_cast<int>(4 * cooldown * 60));
  ASSERT_TRUE(rebuilt) << "held allies killed the chibi boss";
  EXPECT_EQ(chibi->health, chibiHealth);
  for (const Attacker* ally : held) EXPECT_EQ(ally->health, ally->maxHp) << "struck while held";
  EXPECT_EQ(boss->enemyCount, 1);

  FireAtTheCentre(1);
  ASSERT_TRUE(WaitFor([] { return StandingAllyPoolable::alliesCanMove; })) << "no boss fight";
  ASSERT_TRUE(boss->currrntPlayerBoss);
  EXPECT_EQ(rebuilt->GetComponent<ChibiBoss>()->lookTarget, boss->currrntPlayerBoss);
  EXPECT_GE(boss->currrntPlayerBoss->GetComponent<Attacker>()->maxHp,
            10 * static_cast<int>(held.size() + 1))
      << "every held ally merged into the unit, and the last group's too";
}

// A level cut short under the player: the way to the next platform finds none, says so once and
// leaves the helicopter where it is, never reading past the level's platforms.
TEST_F(PlayerControllerTest, AMissingNextPlatformIsOneWarningNotACrash) {
  std::vector<std::string> warnings;
  Logger::SetWatcher([&](std::string_view text, Logger::LogLevel level, const SceneObject*) {
    if (level == Logger::LogLevel::Warning) warnings.emplace_back(text);
  });
  level->levelPlatforms.resize(1);
  ClearActivePlatform();
  ASSERT_TRUE(WaitFor([&] { return !warnings.empty(); })) << "no warning";
  Fire();       // the loaded group still fires where it stands
  Frames(200);  // a while in which a second warning or a crash would show
  Logger::SetWatcher({});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no platform at index 1"), std::string::npos) << warnings[0];
  EXPECT_EQ(player->GetActivePlatform(), nullptr);
}

}  // namespace
}  // namespace sky::test
