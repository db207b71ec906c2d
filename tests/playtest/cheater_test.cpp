// The hidden overlay: the corner taps that open it, its selector's bounds, its frame statistics
// and the stage jump it makes through the GameManager.
#include "playtest/cheater.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/scene_manager.h"
#include "flow/game_manager.h"
#include "support/flow_fixture.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

// The test screen is 720x1280: the corner is x > 576 and more than 1024 pixels down.
constexpr Vec2 kCorner{700, 1260};

// Centres of the selector area's widgets on the test screen: the area is 216x768 at (252, 256),
// each widget one 128-pixel row inside the window's padding.
constexpr Vec2 kPlus{300, 460};
constexpr Vec2 kMinus{410, 460};
constexpr Vec2 kGoToStage{360, 724};
constexpr Vec2 kClose{360, 856};

struct CheaterWorld {
  UiTestWorld ui;
  FlowBuild build;
  Cheater* cheater = nullptr;

  // With `scenes` > 0 a stage of a build of that many scenes is playing, with its GameManager;
  // the overlay lives on an object kept across loads.
  explicit CheaterWorld(int minLevel = 1, int maxLevel = 5, int scenes = 0) : build(scenes) {
    if (scenes > 0) {
      ui.world.Scenes().SetSource(&build);
      EXPECT_TRUE(ui.world.Scenes().LoadNow(1));
    }
    SceneObject& o = ui.world.Scene().CreateObject("Cheater");
    if (scenes > 0) ui.world.Scenes().KeepAlive(o);
    cheater = &o.AddComponent<Cheater>();
    cheater->minLevelIndex = minLevel;
    cheater->maxLevelIndex = maxLevel;
    ui.Step();
  }
  void CornerTaps(int n) {
    for (int i = 0; i < n; ++i) ui.Tap(kCorner);
  }
  void Wait(float seconds) {
    for (float t = 0; t < seconds; t += UiTestWorld::kDt) ui.Step();
  }
  void Open() {
    CornerTaps(10);
    ASSERT_TRUE(cheater->Visible());
    ui.Step();  // the areas exist from here on
  }
  void Click(Vec2 at) {
    ui.Tap(at);
    ui.Step();
  }
};

TEST(CheaterTest, OpensOnTenCornerTapsEachWithinTheDelayOfTheLast) {
  struct Step {
    enum Kind { Corner, Outside, OffScreen, Wait } kind;
    float amount;  // taps, or seconds
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool open;
  };
  const std::vector<Case> cases = {
      {"ten corner taps", {{Step::Corner, 10}}, true},
      {"nine corner taps", {{Step::Corner, 9}}, false},
      {"taps outside the corner between them neither count nor reset",
       {{Step::Corner, 5}, {Step::Outside, 3}, {Step::Corner, 5}},
       true},
      {"taps outside the corner do not make up the tenth",
       {{Step::Corner, 9}, {Step::Outside, 3}},
       false},
      {"taps reported off the screen beyond the corner do not count",
       {{Step::Corner, 9}, {Step::OffScreen, 3}},
       false},
      {"a gap under the delay keeps the count",
       {{Step::Corner, 9}, {Step::Wait, 2.8f}, {Step::Corner, 1}},
       true},
      {"a gap over the delay before the tenth starts again",
       {{Step::Corner, 9}, {Step::Wait, 3.2f}, {Step::Corner, 1}},
       false},
      {"after the gap the count starts from the next corner tap",
       {{Step::Corner, 9}, {Step::Wait, 3.2f}, {Step::Corner, 10}},
       true},
  };
  // Just left of the corner, just above it, and the middle of the screen.
  const Vec2 outside[] = {{570, 1260}, {700, 1020}, {360, 640}};
  // Far below the screen, far right of it, and just past its right edge.
  const Vec2 offScreen[] = {{700, 1e9f}, {1e9f, 1260}, {720, 1260}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheaterWorld w;
    for (const Step& s : c.steps) {
      if (s.kind == Step::Corner) w.CornerTaps(static_cast<int>(s.amount));
      if (s.kind == Step::Wait) w.Wait(s.amount);
      if (s.kind == Step::Outside)
        for (int i = 0; i < static_cast<int>(s.amount); ++i) w.ui.Tap(outside[i % 3]);
      if (s.kind == Step::OffScreen)
        for (int i = 0; i < static_cast<int>(s.amount); ++i) w.ui.Tap(offScreen[i % 3]);
    }
    EXPECT_EQ(w.cheater->Visible(), c.open);
  }
}

TEST(CheaterTest, CloseHidesAndTheCountStartsAgainFromZero) {
  CheaterWorld w;
  w.CornerTaps(7);
  w.Open();
  w.Click(kClose);
  EXPECT_FALSE(w.cheater->Visible());
  // The seven taps before the opening are not carried over.
  w.CornerTaps(9);
  EXPECT_FALSE(w.cheater->Visible());
  w.CornerTaps(1);
  EXPECT_TRUE(w.cheater->Visible());
}

TEST(CheaterTest, PlusAndMinusStayWithinTheBounds) {
  struct Case {
    const char* what;
    std::vector<Vec2> clicks;
    int selector;
  };
  const std::vector<Case> cases = {
      {"minus at the lowest", {kMinus}, 2},
      {"plus up to the highest and past it", {kPlus, kPlus, kPlus, kPlus}, 4},
      {"up and down again", {kPlus, kPlus, kMinus}, 3},
      {"down past the lowest after going up", {kPlus, kMinus, kMinus}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheaterWorld w(2, 4);
    w.Open();
    EXPECT_EQ(w.cheater->Selector(), 2);
    for (Vec2 at : c.clicks) w.Click(at);
    EXPECT_EQ(w.cheater->Selector(), c.selector);
    EXPECT_TRUE(w.cheater->Visible());
  }
}

TEST(CheaterTest, StatisticsAreZeroUntilTheFirstWindowClosesThenAverageItsTimedFrames) {
  UiTestWorld ui;
  Cheater& cheater = ui.world.Scene().CreateObject("Cheater").AddComponent<Cheater>();
  // Three timed frames of 10, 20 and 30 ms; the fourth closes the window and is not timed.
  const float frames[] = {0.01f, 0.02f, 0.03f};
  for (float dt : frames) {
    ui.world.Step(dt);
    EXPECT_EQ(cheater.FpsText(), "FPS: 0.00");
    EXPECT_EQ(cheater.FrameTimeText(), "Avg. Frame Time (ms): 0.000");
  }
  ui.world.Step(1.0f);
  EXPECT_EQ(cheater.FpsText(), "FPS: 50.00");
  EXPECT_EQ(cheater.FrameTimeText(), "Avg. Frame Time (ms): 20.000");
  // The next window starts from nothing: the closing frame's second is in neither.
  for (int i = 0; i < 3; ++i) ui.world.Step(0.04f);
  EXPECT_EQ(cheater.FpsText(), "FPS: 50.00");
  ui.world.Step(1.0f);
  EXPECT_EQ(cheater.FpsText(), "FPS: 25.00");
  EXPECT_EQ(cheater.FrameTimeText(), "Avg. Frame Time (ms): 40.000");
}

TEST(CheaterTest, GoToStageLoadsTheChosenStageAndStoresItKeepingTheLevelNumber) {
  struct Case {
    const char* what;
    int minLevel, maxLevel;
    int plusClicks;
    int loaded;
  };
  const std::vector<Case> cases = {
      {"a stage of the build", 1, 10, 3, 4},
      {"past the last stage: the last", 1, 20, 8, 5},
      {"the boot scene: the first stage", 0, 10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheaterWorld w(c.minLevel, c.maxLevel, 6);
    SettingsStore& store = w.ui.world.Settings();
    store.SetInt(GameManager::cumulativeStagePlayedKey, 7);
    w.Open();
    for (int i = 0; i < c.plusClicks; ++i) w.Click(kPlus);
    w.Click(kGoToStage);
    EXPECT_FALSE(w.cheater->Visible());
    EXPECT_EQ(w.ui.world.Scenes().ActiveSceneIndex(), c.loaded);
    EXPECT_EQ(store.GetInt(GameManager::lastPlayedStageKey, -1), c.loaded);
    EXPECT_EQ(store.GetInt(GameManager::cumulativeStagePlayedKey, -1), 7);
    EXPECT_EQ(store.GetInt(GameManager::randomizeStagesKey, -1), -1);
  }
}

// The shipped stage carries the overlay: ten corner taps open it, three "+" and "Go To Stage"
// fade the screen out and leave Stage1 for Stage4, stored for the next launch, the way a pass
// leaves a stage.
TEST(CheaterTest, ShippedStageJumpsToTheChosenStageInTheTrace) {
  testing_support::TempDir scratch("skydrop-cheater");
  const std::filesystem::path trace = scratch.Path() / "trace.jsonl";
  const std::string source = SKYDROP_SOURCE_DIR;
  const std::string command = std::string(SKYDROP_BINARY) + " --headless --stage 1 --frames 320" +
                              " --data " + source + "/data --settings :memory: --input " + source +
                              "/tests/fixtures/cheater/open_and_go.json --trace " + trace.string() +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::vector<std::string> seen;
  int64_t goFrame = -1, loadFrame = -1;
  for (const nlohmann::json& line : testing_support::ReadTraceFile(trace)) {
    const std::string kind = line.value("kind", "");
    if (kind == "scene") {
      seen.push_back("scene:" + line.value("name", ""));
      loadFrame = line.value("frame", int64_t{-1});
    }
    if (kind == "settings" && line.value("key", "") == GameManager::lastPlayedStageKey)
      seen.push_back("stored:" + std::to_string(line.value("value", -1)));
    if (kind == "event" && line.value("name", "") == "GameManager.LevelAboutToChangeEvent") {
      seen.push_back("aboutToChange");
      goFrame = line.value("frame", int64_t{-1});
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"scene:Stage1", "stored:4", "aboutToChange",
                                            "scene:Stage4"}));
  // The "Go To Stage" tap is on frame 178; the stage is left once the screen has faded.
  EXPECT_GT(goFrame, 178 + 50);
  EXPECT_EQ(loadFrame, goFrame);
}

}  // namespace
}  // namespace sky::test
