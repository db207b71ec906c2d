// Every stage the build ships, opened headless as a player opens it: the level lays out its chain
// of platforms where the helicopter will look for them, boss last and all hidden, and the start tap
// brings the first one into play. Also the rules the stage data keeps so that levels stay sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "engine/scene/scene.h"
#include "engine/scene_manager.h"
#include "engine/ui/world_text.h"
#include "level/enemy_count_controller.h"
#include "level/gate_controller.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"
#include "support/stage_menu.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

using Function = GateController::Function;

bool Helps(Function f) {
  return f != Function::Subtract && f != Function::Divide;
}

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class ShippedStagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Problem> problems;
    assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets);
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    ui.world.Scenes().SetSource(assets.get());
  }

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
};

TEST_F(ShippedStagesTest, EachStageLaysOutItsPlatformChainBossLastAndHidden) {
  const int scenes = assets->SceneCount();
  ASSERT_GE(scenes - 1, 4) << "random mode draws from the fourth stage on";
  std::set<PlatformController::Theme> themes;
  for (int index = 1; index < scenes; ++index) {
    SCOPED_TRACE(assets->SceneName(index));
    ASSERT_TRUE(ui.world.Scenes().LoadNow(index));
    ui.Step();
    const LevelManager* level = LevelManager::instance.Get();
    ASSERT_TRUE(level);
    themes.insert(level->levelTheme);
    EXPECT_GE(level->phases.size(), 2u);
    EXPECT_LE(level->phases.size(), 5u);

    ASSERT_EQ(level->levelPlatforms.size(), level->phases.size() + 1);
    for (size_t i = 0; i < level->levelPlatforms.size(); ++i) {
      SCOPED_TRACE("platform " + std::to_string(i));
      const PlatformController* platform = level->levelPlatforms[i].Get();
      ASSERT_TRUE(platform);
      const Vec3 at = platform->Object().Position();
      EXPECT_NEAR(at.x, -50.0f * static_cast<float>(i), 1e-3f);
      EXPECT_NEAR(at.y, 0, 1e-3f);
      EXPECT_NEAR(at.z, 125.0f * static_cast<float>(i), 1e-3f);
      EXPECT_EQ(platform->Object().Parent(), &level->Object());
      const bool boss = i + 1 == level->levelPlatforms.size();
      EXPECT_EQ(platform->isBossPhase, boss);
      const LevelPhase& phase = boss ? level->bossPhase : level->phases[i];
      EXPECT_EQ(platform->enemyCount, phase.enemyCount);
      for (const Ref<SceneObject>& container :
           {platform->enemyParent, platform->gateParent, platform->spikeParent}) {
        ASSERT_TRUE(container);
        EXPECT_FALSE(container->ActiveSelf()) << container->Name() << " shown before play";
      }
      ASSERT_TRUE(platform->enemyCounter);
      ASSERT_TRUE(platform->enemyCounter->text);
      EXPECT_EQ(platform->enemyCounter->text->text, std::to_string(phase.enemyCount));
      EXPECT_EQ(platform->gateParent->ChildCount(), static_cast<int>(phase.gates.size()));
      EXPECT_EQ(platform->spikeParent->ChildCount(), phase.spikeCount);
      for (SceneObject* gate : platform->gateParent->Children())
        EXPECT_TRUE(Finite(gate->Position()) && Finite(gate->Forward()));
    }
  }
  EXPECT_EQ(themes.size(), 3u) << "every theme is used";
}

// What makes a stage hard besides its crowds, which are tuned by play (scripts/balance.sh): red
// gates, smaller gates, spikes and the boss's crowd. Each may ease a little from one stage to the
// next (the first-try win rate may rise a few points) but never by more, and the last stage is
// harder than the first by every one. Also what a player who aims through the helpful gates
// relies on: in every ring a phase uses there is a helpful gate at least as often as a hurtful one.
struct StageDifficulty {
  double hurtfulShare = 0;  // of every gate of the regular platforms
  double gateSize = 0;      // the three rings' base sizes added up
  double spikes = 0;        // per regular platform
  double bossCrowd = 0;     // the boss phase's enemies, merged into the chibi boss
};

TEST_F(ShippedStagesTest, StagesRiseInDifficultyAndEveryRingOffersHelp) {
  std::vector<StageDifficulty> stages;
  for (int index = 1; index < assets->SceneCount(); ++index) {
    SCOPED_TRACE(assets->SceneName(index));
    ASSERT_TRUE(ui.world.Scenes().LoadNow(index));
    ui.Step();
    const LevelManager* level = LevelManager::instance.Get();
    ASSERT_TRUE(level);
    ASSERT_FALSE(level->phases.empty());
    std::vector<LevelPhase> all = level->phases;
    all.push_back(level->bossPhase);
    for (const LevelPhase& phase : all) {
      int helpful[3] = {}, hurtful[3] = {};
      for (const GateController::GateConfig& gate : phase.gates)
        (Helps(gate.function) ? helpful : hurtful)[static_cast<int>(gate.layer)]++;
      for (int ring = 0; ring < 3; ++ring) EXPECT_GE(helpful[ring], hurtful[ring]);
    }
    EXPECT_GT(level->bossPhase.enemyCount, 0);

    StageDifficulty d;
    int gates = 0, hurt = 0, spikes = 0;
    for (const LevelPhase& phase : level->phases) {
      spikes += phase.spikeCount;
      for (const GateController::GateConfig& gate : phase.gates) {
        ++gates;
        hurt += !Helps(gate.function);
      }
    }
    const auto& size = level->baseGateSize;
    d.hurtfulShare = gates ? static_cast<double>(hurt) / gates : 0;
    d.gateSize = size.firstLayerSize + size.secondLayerSize + size.thirdLayerSize;
    d.spikes = static_cast<double>(spikes) / static_cast<double>(level->phases.size());
    d.bossCrowd = level->bossPhase.enemyCount;
    stages.push_back(d);
  }
  ASSERT_GE(stages.size(), 2u);

  // How far each may ease from one stage to the next.
  struct Rule {
    const char* name;
    double StageDifficulty::*field;
    bool harderWhenHigher;
    double ease;
  };
  const Rule rules[] = {
      {"hurtful gate share", &StageDifficulty::hurtfulShare, true, 0.05},
      {"base gate size", &StageDifficulty::gateSize, false, 0.05},
      {"spikes per platform", &StageDifficulty::spikes, true, 0.5},
      {"boss crowd", &StageDifficulty::bossCrowd, true, 4},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    const double sign = rule.harderWhenHigher ? 1 : -1;
    for (size_t i = 1; i < stages.size(); ++i)
      EXPECT_GE(sign * stages[i].*rule.field, sign * stages[i - 1].*rule.field - rule.ease)
          << "stage " << i + 1 << " is easier than stage " << i;
    EXPECT_GT(sign * stages.back().*rule.field, sign * stages.front().*rule.field)
        << "the last stage is no harder than the first";
  }
}

TEST_F(ShippedStagesTest, TheStartTapBringsTheFirstPlatformIntoPlay) {
  ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
  ASSERT_TRUE(StepUntilMenuIsUp(ui)) << "the menu never came up";
  const LevelManager* level = LevelManager::instance.Get();
  ASSERT_TRUE(level && level->levelPlatforms.size() >= 2);
  const PlatformController* first = level->levelPlatforms[0].Get();
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->gateParent->ActiveSelf());
  ui.Tap({360, 900});
  // The helicopter opens its left door (1 s) before it brings the first platform into play.
  for (int i = 0; i < 55; ++i) ui.Step();
  EXPECT_FALSE(first->gateParent->ActiveSelf());
  for (int i = 0; i < 10; ++i) ui.Step();
  EXPECT_TRUE(first->enemyParent->ActiveInHierarchy());
  EXPECT_TRUE(first->gateParent->ActiveInHierarchy());
  EXPECT_TRUE(first->spikeParent->ActiveInHierarchy());
  EXPECT_TRUE(first->enemyCounter->Object().ActiveInHierarchy());
  EXPECT_FALSE(level->levelPlatforms[1]->gateParent->ActiveSelf()) << "only the first is in play";
}

}  // namespace
}  // namespace sky::test
