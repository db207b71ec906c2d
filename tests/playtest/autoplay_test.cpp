// The player driven from code: the drag it makes takes the aim line to the world point it chose,
// from any earlier aim and any bearing of the helicopter; and on the real program it clears the
// first stage, says so in one trace line and goes on to the next stage, or reports a scene it
// cannot clear as stuck and fails the run.
#include "playtest/autoplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "flow/game_manager.h"
#include "player/aim_line.h"
#include "support/flow_fixture.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

constexpr float kScreenWidth = 720;  // the test world's screen
constexpr float kGain = 22;          // the shipped aim line's
const Vec2 kFinger{360, 640};

// A platform at the origin and an aim line on a helicopter at `helo`, aiming allowed.
class AutoplayAimWorld : public UiTestWorld {
 public:
  explicit AutoplayAimWorld(Vec3 heloAt) {
    {
      Scene::CreationBatch batch(world.Scene());
      Scene& scene = world.Scene();
      game = &scene.CreateObject("GameManager").AddComponent<GameManager>();
      platform = &scene.CreateObject("Platform");
      helo = &scene.CreateObject("Helicopter");
      helo->SetPosition(heloAt);
      aim = &helo->AddComponent<AimLine>();
      aim->innerRadius = 1.5f;
      aim->outerRadius = 5.5f;
      aim->resolution = 8;
      aim->lineHeight = 6;
      aim->inputCoeff = kGain;
    }
    Step();
    game->StartGame();
    aim->Enable(*platform);
  }

  GameManager* game = nullptr;
  SceneObject* platform = nullptr;
  SceneObject* helo = nullptr;
  AimLine* aim = nullptr;
};

TEST(AutoplayAim, TheDragPutsTheAimOnTheChosenWorldPoint) {
  struct Case {
    const char* name;
    Vec3 helo;
    std::vector<Vec3> targets;  // world points in the ring, reached one after the other
  } cases[] = {
      {"straight ahead and back", {0, 12, -22}, {{0, 0, 4}, {0, 0, -3}}},
      // Left and right swap for a helicopter on the far side: the drag must follow its bearing.
      {"across, seen from the far side", {0, 12, 22}, {{4, 0, 1}, {-4, 0, 1}}},
      {"from an oblique bearing", {15, 12, -16}, {{2, 0, 3}, {-3.5f, 0, -2}, {1, 0, -1.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoplayAimWorld w(c.helo);
    w.Press(kFinger);
    Vec2 finger = kFinger;
    for (const Vec3 target : c.targets) {
      const Vec3 local = Autoplay::LocalAimFor(target, w.helo->Position(), Vec3(0));
      finger += Autoplay::DragFor(w.aim->localAimPosition, local, kGain, kScreenWidth);
      w.MoveTo(finger);
      EXPECT_NEAR(w.aim->worldAimPosition.x, target.x, 1e-3f);
      EXPECT_NEAR(w.aim->worldAimPosition.z, target.z, 1e-3f);
    }
  }
}

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

// A stage ended but no continue leads anywhere (here: no panel to tap): the next scene never
// comes, which counts as stuck like a level that is never cleared.
TEST(AutoplayStuck, ALevelEndWithoutANextSceneFailsTheRun) {
  World world;
  FlowBuild build(3);
  world.Scenes().SetSource(&build);
  ASSERT_TRUE(world.Scenes().LoadNow(1));
  SceneObject& o = world.Scene().CreateObject("Autoplay");
  world.Scenes().KeepAlive(o);
  Autoplay& autoplay = o.AddComponent<Autoplay>();
  autoplay.stuckSeconds = 5;
  world.Step(kDt);
  GameManager::instance->EndGame(true);
  for (int frame = 0; frame < 60 * 60 && !world.StopCode(); ++frame) world.Step(kDt);
  EXPECT_EQ(world.StopCode(), std::optional<int>(1));
  EXPECT_EQ(autoplay.levelsPlayed, 1);
}

class AutoplayRunTest : public testing::Test {
 protected:
  // Runs the program headless with autoplay; returns its exit code and fills `trace`.
  int Run(const std::string& options) {
    const std::string path = (dir.Path() / "trace.jsonl").string();
    const std::string command =
        std::string(SKYDROP_BINARY) + " --headless --autoplay " + options + " --settings " +
        (dir.Path() / ("settings" + std::to_string(runs++) + ".db")).string() + " --trace " + path +
        " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    trace = testing_support::ReadTraceFile(path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<nlohmann::json> Lines(const char* kind) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : trace)
      if (line.is_object() && line.value("kind", "") == kind) out.push_back(line);
    return out;
  }

  testing_support::TempDir dir{"skydrop-autoplay"};
  int runs = 0;  // each run starts with a store of its own: no progress carried over
  std::vector<nlohmann::json> trace;
};

// Entered at stage 1, and from the boot scene with a seed whose second shot cleared the first
// platform while the next group was being aimed: the release the aim line never took once left
// the autoplay waiting for a shot that was not coming.
TEST_F(AutoplayRunTest, ClearsTheFirstStageAndEntersTheNext) {
  struct Case {
    const char* player;  // the value after --autoplay
    const char* start;
  } cases[] = {
      {"", "--stage 1 --seed 3"},
      {"", "--seed 5"},
      {"human", "--stage 1 --seed 3"},
      {"human", "--seed 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player) + " " + c.start);
    ASSERT_EQ(Run(std::string(c.player) + " --levels 1 " + c.start + " --data " + kData), 0);
    // In order: the level's success, its one autoplay line, then the next stage's scene.
    size_t success = trace.size(), report = trace.size(), next = trace.size();
    for (size_t i = 0; i < trace.size(); ++i) {
      const nlohmann::json& line = trace[i];
      if (!line.is_object()) continue;
      if (line.value("name", "") == "GameManager.LevelSuccessEvent" && success == trace.size())
        success = i;
      if (line.value("kind", "") == "autoplay") report = i;
      if (line.value("kind", "") == "scene" && line.value("index", -1) == 2) next = i;
    }
    ASSERT_LT(success, trace.size()) << "no level success";
    ASSERT_LT(report, trace.size()) << "no autoplay line";
    ASSERT_LT(next, trace.size()) << "the next stage was not entered";
    EXPECT_LT(success, report);
    EXPECT_LT(report, next);

    const std::vector<nlohmann::json> reports = Lines("autoplay");
    ASSERT_EQ(reports.size(), 1u);
    const nlohmann::json& r = reports[0];
    EXPECT_EQ(r.value("stage", -1), 1);
    EXPECT_EQ(r.value("outcome", ""), "success");
    EXPECT_EQ(r.value("player", ""), *c.player ? c.player : "best");
    EXPECT_TRUE(r.contains("frame") && r.contains("t"));
    // Every shot the program fired was one the player released, and the count says so.
    EXPECT_EQ(r.value("shots", -1), static_cast<int>(Lines("shot").size()));
    EXPECT_GE(r.value("retries", -1), 0);
    // Each platform started again left its own line.
    EXPECT_EQ(r.value("retries", -1), static_cast<int>(Lines("retry").size()));
    EXPECT_GT(r.value("frames", 0), 0);
  }
}

// The human player's reactions, drags and aim errors are drawn from the run's seed alone.
TEST_F(AutoplayRunTest, TheHumanPlayerPlaysASeedTheSameWayEachTimeAndAnotherSeedOtherwise) {
  const std::string options = "human --levels 1 --stage 1 --data " + kData + " --seed ";
  ASSERT_EQ(Run(options + "3"), 0);
  const std::vector<nlohmann::json> first = trace;
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(Run(options + "3"), 0);
  EXPECT_EQ(trace, first);
  ASSERT_EQ(Run(options + "4"), 0);
  EXPECT_NE(trace, first);
}

// A person's finger: each aim drag lasts from touching down to letting go at least the shortest
// drag time, and is released within the longest a drag may take; a tap is held for some frames.
// Read from the recording of the pointer events the game took.
TEST_F(AutoplayRunTest, TheHumanPlayersDragsAndTapsTakeAFingersTime) {
  const std::string recording = (dir.Path() / "human.json").string();
  ASSERT_EQ(Run("human --levels 1 --stage 1 --seed 2 --data " + kData + " --record " + recording),
            0);
  std::ifstream in(recording);
  const nlohmann::json events =
      nlohmann::json::parse(in, nullptr, false).value("events", nlohmann::json());
  ASSERT_TRUE(events.is_array());
  const Autoplay defaults;
  const int64_t shortest = static_cast<int64_t>(std::floor(defaults.dragMin * 60));
  int drags = 0, taps = 0;
  int64_t down = -1;
  int moves = 0;
  for (const nlohmann::json& e : events) {
    const std::string type = e.value("type", "");
    const int64_t frame = e.value("frame", int64_t{-1});
    if (type == "down") {
      down = frame;
      moves = 0;
    } else if (type == "move") {
      ++moves;
    } else if (type == "up" && down >= 0) {
      const int64_t held = frame - down;
      if (moves > 0) {
        ++drags;
        EXPECT_GE(held, shortest) << "a drag let go at frame " << frame;
        EXPECT_LE(held, defaults.maxAimFrames + 1) << "a drag let go at frame " << frame;
      } else {
        ++taps;
        EXPECT_GE(held, 1) << "a tap lifted in the frame it went down, at " << frame;
      }
      down = -1;
    }
  }
  EXPECT_GE(drags, static_cast<int>(Lines("shot").size()));
  EXPECT_GT(drags, 0);
  EXPECT_GE(taps, 2);  // start and continue
}

TEST_F(AutoplayRunTest, AScenePlayedTenMinutesWithoutSuccessIsStuckAndFailsTheRun) {
  // The engine sandbox has no level to win.
  EXPECT_EQ(Run("--seed 3 --data " + std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/sandbox"),
            1);
  const std::vector<nlohmann::json> reports = Lines("autoplay");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].value("outcome", ""), "stuck");
  EXPECT_EQ(reports[0].value("shots", -1), 0);
  EXPECT_NEAR(reports[0].value("t", 0.0), 600, 1);
}

}  // namespace
}  // namespace sky::test
