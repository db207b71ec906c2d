// Level lifecycle events, stage progression in the settings store, restart and random mode.
#include "flow/game_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "combat/boss_controller.h"
#include "combat/standing_ally_poolable.h"
#include "support/flow_fixture.h"
#include "support/temp_dir.h"

namespace sky {
namespace {

using test::AnalyticsLines;
using test::FlowBuild;
using test::kDt;

constexpr const char* kCumulative = GameManager::cumulativeStagePlayedKey;
constexpr const char* kRandomize = GameManager::randomizeStagesKey;
constexpr const char* kLastPlayed = GameManager::lastPlayedStageKey;

// Notes which events it hears, and in which scene LevelAboutToChangeEvent came.
class EventLog : public Component {
 public:
  std::vector<std::string> heard;
  int aboutToChangeScene = -1;
  void Listen(GameManager& gm) {
    gm.LevelStartedEvent.Subscribe(this, &EventLog::OnStarted);
    gm.LevelEndedEvent.Subscribe(this, &EventLog::OnEnded);
    gm.LevelSuccessEvent.Subscribe(this, &EventLog::OnSuccess);
    gm.LevelFailedEvent.Subscribe(this, &EventLog::OnFailed);
    gm.LevelAboutToChangeEvent.Subscribe(this, &EventLog::OnAboutToChange);
  }
  void OnStarted() { heard.push_back("started"); }
  void OnEnded() { heard.push_back("ended"); }
  void OnSuccess() { heard.push_back("success"); }
  void OnFailed() { heard.push_back("failed"); }
  void OnAboutToChange() {
    heard.push_back("aboutToChange");
    aboutToChangeScene = Scenes().ActiveSceneIndex();
  }
};

// A world playing stage `stage` of a build of `count` scenes, with an event listener that
// survives the loads.
struct Stage {
  World world;
  FlowBuild build;
  EventLog* events = nullptr;
  Stage(int count, int stage) : build(count) {
    world.Scenes().SetSource(&build);
    SceneObject& listener = world.Scene().CreateObject("Listener");
    world.Scenes().KeepAlive(listener);
    events = &listener.AddComponent<EventLog>();
    EXPECT_TRUE(world.Scenes().LoadNow(stage));
    events->Listen(Gm());
    world.Step(kDt);
  }
  GameManager& Gm() { return *GameManager::instance.Get(); }
  SettingsStore& Store() { return world.Settings(); }
};

TEST(GameManagerTest, CreationPreparesTheStoreFrameRateAndSwitches) {
  struct Case {
    int storedCumulative;  // 0: missing
    int shown;
  };
  for (const Case c : {Case{0, 1}, Case{7, 7}}) {
    SCOPED_TRACE(c.storedCumulative);
    BossController::bossCanAttack = true;
    StandingAllyPoolable::alliesCanMove = false;
    World world;
    FlowBuild build(4);
    world.Scenes().SetSource(&build);
    if (c.storedCumulative) world.Settings().SetInt(kCumulative, c.storedCumulative);
    ASSERT_TRUE(world.Scenes().LoadNow(1));
    EXPECT_EQ(world.Settings().GetInt(kCumulative, -1), c.shown);
    EXPECT_EQ(GameManager::instance.Get()->GetTotalStagePlayed(), c.shown);
    EXPECT_EQ(world.Time().TargetFrameRate(), 999);
    EXPECT_FALSE(BossController::bossCanAttack);
    EXPECT_TRUE(StandingAllyPoolable::alliesCanMove);
    world.Step(kDt);
    EXPECT_FALSE(world.CursorVisible());

    CapturedLog log(world.Log());
    GameManager::instance.Get()->StartGame();
    EXPECT_TRUE(GameManager::instance.Get()->isLevelActive);
    EXPECT_EQ(AnalyticsLines(log),
              std::vector<std::string>{"(Analytics - Not Initialized) LevelStarted: " +
                                       std::to_string(c.shown)});
  }
}

TEST(GameManagerTest, EndGameRaisesEndedBeforeTheOutcome) {
  for (const bool success : {true, false}) {
    Stage s(4, 1);
    s.Gm().StartGame();
    EXPECT_FALSE(s.world.TakeCheckpoint());
    s.Gm().EndGame(success);
    EXPECT_EQ(s.events->heard,
              (std::vector<std::string>{"started", "ended", success ? "success" : "failed"}));
    // A level's end is where a recording of the run is written out.
    EXPECT_TRUE(s.world.TakeCheckpoint());
    EXPECT_FALSE(s.Gm().isLevelActive);
    EXPECT_EQ(s.Gm().isLevelSuccessful, success);
  }
}

TEST(GameManagerTest, NextStageStoresProgressAndLoadsTheChosenScene) {
  struct Case {
    int count, active, randomize;
    int lo, hi;  // the next scene lies in [lo, hi]
    int randomizeAfter;
  };
  const std::vector<Case> cases = {
      {6, 1, 0, 2, 2, 0},                      // next in build order
      {6, 4, 0, 5, 5, 0}, {6, 5, 0, 3, 5, 1},  // the last scene passed: random from here on
      {6, 2, 1, 3, 5, 1},                      // random mode, even from an early stage
      {4, 3, 0, 3, 3, 1},                      // one stage to draw from
      {3, 2, 0, 1, 1, 1},                      // no stage from 3 up: the first stage
      {2, 1, 0, 1, 1, 1}, {3, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scenes " << c.count << ", at " << c.active << ", random " << c.randomize);
    Stage s(c.count, c.active);
    s.Store().SetInt(kCumulative, 5);
    s.Store().SetInt(kRandomize, c.randomize);
    CapturedLog log(s.world.Log());
    s.Gm().NextStage();
    s.world.Step(kDt);

    const int next = s.world.Scenes().ActiveSceneIndex();
    EXPECT_GE(next, c.lo);
    EXPECT_LE(next, c.hi);
    EXPECT_EQ(s.Store().GetInt(kLastPlayed, -1), next);
    EXPECT_EQ(s.Store().GetInt(kCumulative), 6);
    EXPECT_EQ(s.Store().GetInt(kRandomize), c.randomizeAfter);
    EXPECT_EQ(s.events->heard, std::vector<std::string>{"aboutToChange"});
    EXPECT_EQ(s.events->aboutToChangeScene, c.active);  // raised before the load
    EXPECT_EQ(AnalyticsLines(log),
              std::vector<std::string>{"(Analytics - Not Initialized) LevelPassed: 5"});
  }
}

// A kill between the writes of a pass must not leave the counter ahead of the stage: when the
// first write is heard, every write of the pass is already in the file.
TEST(GameManagerTest, NextStageSavesThePassInOneCommit) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("skydrop-gm-" + std::to_string(getpid()));
  const std::string path = (dir / "settings.db").string();
  struct Case {
    int active;
    std::vector<std::string> keys;  // written, in order
    int randomizeAfter;
  };
  const Case cases[] = {
      {2, {kCumulative, kLastPlayed}, 0},
      {5, {kCumulative, kRandomize, kLastPlayed}, 1},  // the last stage: random mode starts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    fs::remove_all(dir);
    Stage s(6, c.active);
    s.world.ReplaceSettings(SettingsStore::Open(path, s.world.Log()));
    ASSERT_FALSE(s.Store().InMemory());
    s.Store().SetInt(kCumulative, 5);
    s.Store().SetInt(kLastPlayed, c.active);
    std::vector<std::string> heard;
    std::vector<int> onDiskAtFirst;
    s.Store().onWrite = [&](std::string_view key, int) {
      heard.emplace_back(key);
      if (heard.size() > 1) return;
      Log log;
      log.SetQuiet(true);
      std::unique_ptr<SettingsStore> file = SettingsStore::Open(path, log);
      for (const char* k : {kCumulative, kLastPlayed, kRandomize}) {
        onDiskAtFirst.push_back(file->GetInt(k, -1));
      }
    };
    s.Gm().NextStage();
    s.world.Step(kDt);
    EXPECT_EQ(heard, c.keys);
    const int next = s.world.Scenes().ActiveSceneIndex();
    EXPECT_EQ(onDiskAtFirst, (std::vector<int>{6, next, c.randomizeAfter ? 1 : -1}));
  }
  fs::remove_all(dir);
}

// A counter at the top of the int range stays there instead of wrapping to a negative level.
TEST(GameManagerTest, PassCounterStopsAtTheTop) {
  for (const int stored : {INT_MAX - 1, INT_MAX}) {
    SCOPED_TRACE(stored);
    Stage s(6, 1);
    s.Store().SetInt(kCumulative, stored);
    s.Gm().NextStage();
    s.world.Step(kDt);
    EXPECT_EQ(s.Store().GetInt(kCumulative), INT_MAX);
    EXPECT_EQ(s.Gm().GetTotalStagePlayed(), INT_MAX);
  }
}

TEST(GameManagerTest, RandomModeDrawsEveryStageFromThreeUpIncludingTheCurrentOne) {
  Stage s(6, 5);
  std::set<int> drawn;
  for (int i = 0; i < 60; ++i) {
    s.Gm().NextStage();
    s.world.Step(kDt);
    drawn.insert(s.world.Scenes().ActiveSceneIndex());
  }
  EXPECT_EQ(drawn, (std::set<int>{3, 4, 5}));
  EXPECT_EQ(s.Store().GetInt(kCumulative), 61);
}

TEST(GameManagerTest, RestartReloadsTheSameSceneAndKeepsTheCounters) {
  Stage s(6, 2);
  s.Store().SetInt(kCumulative, 4);
  s.Store().SetInt(kLastPlayed, 2);
  // A handle, not the address: the allocator may put the new manager where the old one was.
  const Ref<GameManager> before(s.Gm());
  CapturedLog log(s.world.Log());
  s.Gm().RestartScene();
  s.world.Step(kDt);
  EXPECT_EQ(s.world.Scenes().ActiveSceneIndex(), 2);
  EXPECT_NE(GameManager::instance.Get(), nullptr);
  EXPECT_FALSE(before);  // a fresh one, registered without a warning
  EXPECT_EQ(s.Store().GetInt(kCumulative), 4);
  EXPECT_EQ(s.Store().GetInt(kLastPlayed), 2);
  EXPECT_EQ(s.events->heard, std::vector<std::string>{"aboutToChange"});
  EXPECT_EQ(s.Gm().GetTotalStagePlayed(), 4);
  EXPECT_EQ(AnalyticsLines(log),
            std::vector<std::string>{"(Analytics - Not Initialized) LevelFailed: 4"});
}

// Each stage keeps its own best: a better result raises it, a worse one or a passing visit to
// another stage leaves it, and a store damaged by hand never shows below zero.
TEST(GameManagerTest, BestStarsAreKeptPerStageAndNeverLowered) {
  Stage s(6, 2);
  EXPECT_EQ(s.Gm().GetBestStars(2), 0) << "a stage never cleared";
  struct Step {
    int stars;
    int best;
  } steps[] = {{2, 2}, {1, 2}, {3, 3}, {2, 3}, {1, 3}};
  for (const Step& step : steps) {
    SCOPED_TRACE("cleared with " + std::to_string(step.stars));
    EXPECT_EQ(s.Gm().RecordStars(step.stars), step.best);
    EXPECT_EQ(s.Store().GetInt("n_bestStars_2", -1), step.best);
  }
  EXPECT_FALSE(s.Store().HasKey("n_bestStars_3"));
  EXPECT_EQ(s.Gm().GetBestStars(3), 0);

  s.Store().SetInt("n_bestStars_4", -5);
  EXPECT_EQ(s.Gm().GetBestStars(4), 0);
  s.Gm().RestartScene();
  s.world.Step(kDt);
  EXPECT_EQ(s.Gm().GetBestStars(2), 3) << "a restart keeps the record";
}

TEST(GameManagerTest, BestStarsOutliveARestartOfTheStore) {
  testing_support::TempDir dir("skydrop-best-stars");
  WorldOptions options;
  options.settingsPath = (dir / "settings.db").string();
  for (const int stars : {2, 1}) {
    World world(options);
    FlowBuild build(6);
    world.Scenes().SetSource(&build);
    ASSERT_TRUE(world.Scenes().LoadNow(3));
    world.Step(kDt);
    GameManager* gm = GameManager::instance.Get();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->RecordStars(stars), 2) << "the second launch finds the first one's best";
  }
}

TEST(GameManagerTest, ReportsReachTheServicesWhenBootRan) {
  World world;
  FlowBuild build(4);
  world.Scenes().SetSource(&build);
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  ASSERT_EQ(world.Scenes().ActiveSceneIndex(), 1);
  CapturedLog log(world.Log());
  GameManager::instance.Get()->StartGame();
  GameManager::instance.Get()->NextStage();
  world.Step(kDt);
  EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 2);
  EXPECT_EQ(AnalyticsLines(log), (std::vector<std::string>{"(Analytics) LevelStarted: 1",
                                                           "(Analytics) LevelPassed: 1"}));
  std::vector<std::string> names;
  for (const auto& [channel, payload] : test::Outbox(world))
    if (channel == "social") names.push_back(payload["name"]);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "level_started");
  EXPECT_EQ(names.back(), "level_passed");
}

}  // namespace
}  // namespace sky
