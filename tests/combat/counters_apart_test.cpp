// On the shipped first stage, in portrait and landscape: allies standing right under the enemy
// count of the platform in play, where their own count would hover over it, keep both numbers
// readable from the game camera as the helicopter circles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pool.h"
#include "core/pooling_manager.h"
#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/ui/world_text.h"
#include "level/enemy_count_controller.h"
#include "level/platform_controller.h"
#include "player/aim_line.h"
#include "player/ally_counter_poolable.h"
#include "player/count_pop_poolable.h"
#include "player/deployable_ally_controller.h"
#include "player/group_count_poolable.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

// The shipped first stage on a portrait or landscape screen, started by a tap and stepped until its
// first platform comes into play (once the helicopter has opened its door).
class CountersApart : public testing::TestWithParam<glm::ivec2> {
 protected:
  void SetUp() override {
    ui.screen = GetParam();
    std::vector<Problem> problems;
    assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets);
    ui.world.Scenes().SetSource(assets.get());
    ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
    ASSERT_TRUE(StepUntilMenuIsUp(ui)) << "the menu never came up";
    ui.Tap(Vec2(ui.screen) * 0.5f);
    for (int frame = 0; frame < 1200 && !platform; ++frame) {
      ui.Step();
      const PlayerController* player = PlayerController::instance.Get();
      PlatformController* active = player ? player->GetActivePlatform() : nullptr;
      if (active && active->enemyCounter && active->enemyCounter->text &&
          active->enemyCounter->Object().ActiveInHierarchy())
        platform = active;
    }
    ASSERT_TRUE(platform) << "the first platform never came into play";
  }

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
  PlatformController* platform = nullptr;
};

std::string Where(const Rect& mine, const Rect& theirs) {
  return "(" + std::to_string(mine.min.x) + ", " + std::to_string(mine.min.y) + ")-(" +
         std::to_string(mine.max.x) + ", " + std::to_string(mine.max.y) + ") against (" +
         std::to_string(theirs.min.x) + ", " + std::to_string(theirs.min.y) + ")-(" +
         std::to_string(theirs.max.x) + ", " + std::to_string(theirs.max.y) + ")";
}

TEST_P(CountersApart, TheAllyCountNeverCoversTheEnemyCountFromTheGameCamera) {
  // A landing right at the centre, under the enemy count.
  PoolingManager* pools = PoolingManager::instance.Get();
  ASSERT_TRUE(pools);
  std::vector<Ref<StandardPoolable>> allies;
  for (int i = 0; i < 4; ++i) {
    StandardPoolable* ally = pools->Request("StandingAlly");
    ASSERT_TRUE(ally);
    ally->Object().SetPosition(platform->Object().Position() +
                               Vec3(0.3f * static_cast<float>(i), 0, 0));
    allies.emplace_back(ally);
  }
  auto* counter = pools->Request<AllyCounterPoolable>("AllyCounter");
  ASSERT_TRUE(counter && counter->text);
  counter->platform = platform;
  counter->SetAllies(allies);

  // Round the platform with the helicopter, while the allies fight under the counts.
  int seen = 0;
  for (int frame = 0; frame < 900 && !counter->insidePool; ++frame) {
    ui.Step();
    Rect mine, theirs;
    if (!ui.world.Ui().WorldLabelRect(*counter->text, mine) ||
        !platform->enemyCounter->Object().ActiveInHierarchy() ||
        !ui.world.Ui().WorldLabelRect(*platform->enemyCounter->text, theirs))
      continue;
    ++seen;
    ASSERT_FALSE(mine.Overlaps(theirs))
        << "frame " << frame << ": ally count " << Where(mine, theirs);
  }
  EXPECT_GT(seen, 60) << "the two counts were on the screen together";
}

// A group fired at the middle of the platform flies down under its enemy count: the number over
// the group, and the changes that pop out of it, stay clear of that count all the way down.
TEST_P(CountersApart, TheFlyingCountAndItsPopsNeverCoverTheEnemyCount) {
  PlayerController* player = PlayerController::instance.Get();
  for (int frame = 0; frame < 600 && !player->deployableAlly; ++frame) ui.Step();
  DeployableAllyController* group = player->deployableAlly.Get();
  const AimLine* aim = player->aimLine.Get();
  ASSERT_TRUE(group && aim && aim->startingPoint);
  const Ref<SceneObject> flying = &group->Object();
  group->Shoot(aim->startingPoint->Position(), platform->Object().Position(), aim->lineHeight);
  GroupCountPoolable* count = group->countLabel.Get();
  ASSERT_TRUE(count && count->text);
  const WorldText& enemies = *platform->enemyCounter->text;
  const PoolingManager* pools = PoolingManager::instance.Get();
  const Pool* popPool = pools->FindPool(pools->FindRecipe("CountPop"));
  ASSERT_TRUE(popPool);

  int seen = 0, pops = 0;
  for (int frame = 0; frame < 600 && flying; ++frame) {
    // A change every few frames, as gates would make it.
    if (frame % 12 == 6) {
      count->Change(count->shown, count->shown + 5);
      ++pops;
    }
    ui.Step();
    Rect theirs;
    if (!enemies.Object().ActiveInHierarchy() || !ui.world.Ui().WorldLabelRect(enemies, theirs))
      continue;
    Rect mine;
    if (!count->insidePool && ui.world.Ui().WorldLabelRect(*count->text, mine)) {
      ++seen;
      ASSERT_FALSE(mine.Overlaps(theirs)) << "frame " << frame << ": count " << Where(mine, theirs);
    }
    for (const Ref<StandardPoolable>& ref : popPool->actives) {
      const auto* pop = dynamic_cast<const CountPopPoolable*>(ref.Get());
      Rect popped;
      if (!pop || !pop->text || !ui.world.Ui().WorldLabelRect(*pop->text, popped)) continue;
      ASSERT_FALSE(popped.Overlaps(theirs))
          << "frame " << frame << ": pop " << Where(popped, theirs);
    }
  }
  EXPECT_FALSE(flying) << "the group never came down";
  EXPECT_GT(seen, 30) << "the two counts were on the screen together";
  EXPECT_GT(pops, 3);
}

INSTANTIATE_TEST_SUITE_P(Screens, CountersApart,
                         testing::Values(glm::ivec2(720, 1280), glm::ivec2(1280, 720)),
                         [](const testing::TestParamInfo<glm::ivec2>& info) {
                           return info.param.x < info.param.y ? "Portrait" : "Landscape";
                         });

}  // namespace
}  // namespace sky::test
