// The aim line on shipped stages, in process: the gates it has lit when the finger lifts are
// exactly the gates the fired group goes on to pass. Shots are aimed all over the ring, so the
// curve skims gates, grazes their edges and comes down inside them: the group's trigger sphere is
// wider than the drawn line, and that is where a cast and a flight part ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/services/trace.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"
#include "support/stage_menu.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";
constexpr Vec2 kScreenMiddle{360, 900};
constexpr int kShotsPerCase = 12;
// Generous: a platform change, a retry, or a fight that must end before aiming comes back.
constexpr int kMaxWaitFrames = 60 * 60;

using Gates = std::map<std::pair<std::string, int>, int>;  // (function, value) -> times
struct Shot {
  int frame = 0;
  Gates lit, passed;
  bool ended = false;  // landed or cut to nothing; not gone with a platform cleared under it
};

std::vector<Shot> ShotsOf(const std::vector<nlohmann::json>& trace) {
  std::vector<Shot> shots;
  bool open = false;
  for (const nlohmann::json& line : trace) {
    const std::string kind = line.is_object() ? line.value("kind", "") : "";
    if (kind == "shot") {
      shots.push_back({line.value("frame", 0), {}, {}});
      for (const nlohmann::json& gate : line.at("lit"))
        ++shots.back().lit[{gate.value("function", ""), gate.value("value", 0)}];
      open = true;
    } else if (kind == "gate" && open) {
      ++shots.back().passed[{line.value("function", ""), line.value("value", 0)}];
    } else if (kind == "landing" && open) {
      shots.back().ended = true;
      open = false;
    }
  }
  return shots;
}

std::string Describe(const Gates& gates) {
  std::string text;
  for (const auto& [gate, times] : gates)
    text += gate.first + " " + std::to_string(gate.second) + " x" + std::to_string(times) + "; ";
  return text;
}

TEST(AimLineOnStages, TheGatesLitAtTheReleaseAreTheGatesTheGroupPasses) {
  struct Case {
    int stage;  // build index
    uint64_t seed;
  } cases[] = {{1, 3}, {4, 1}, {4, 7}, {10, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " seed " + std::to_string(c.seed));
    testing_support::TempDir dir{"skydrop-aim-stage"};
    UiTestWorld ui(WorldOptions{.seed = c.seed});
    std::vector<Problem> problems;
    std::unique_ptr<Assets> assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets && problems.empty());
    ui.world.Scenes().SetSource(assets.get());
    ASSERT_TRUE(ui.world.Scenes().LoadNow(c.stage));
    std::string error;
    std::unique_ptr<Trace> trace = Trace::Open((dir / "trace.jsonl").string(), error);
    ASSERT_TRUE(trace) << error;
    ui.world.SetTrace(trace.get());
    ASSERT_TRUE(StepUntilMenuIsUp(ui)) << "the menu never came up";
    ui.Tap(kScreenMiddle);  // the menu's start tap

    PlayerController* player = PlayerController::instance.Get();
    AimLine* aim = AimLine::instance.Get();
    ASSERT_TRUE(player && aim);
    std::mt19937 rng(static_cast<uint32_t>(c.seed));
    std::uniform_real_distribution<float> turn(0, 6.2831853f);
    std::uniform_real_distribution<float> reach(aim->innerRadius, aim->outerRadius);
    // One group in the air at a time, so every gate line belongs to the last shot.
    const auto inFlight = [&] {
      return std::any_of(player->groupsInFlight.begin(), player->groupsInFlight.end(),
                         [](const Ref<DeployableAllyController>& group) { return bool(group); });
    };
    const auto readyToFire = [&] { return aim->isActive && player->deployableAlly && !inFlight(); };
    // A platform cleared between the press and the lift takes the aim away, and that tap fires
    // nothing: it is tapped again, within a bound.
    for (int shot = 0, taps = 0; shot < kShotsPerCase && taps < 4 * kShotsPerCase; ++taps) {
      int waited = 0;
      while (!readyToFire() && waited++ < kMaxWaitFrames) ui.Step();
      ASSERT_TRUE(readyToFire()) << "shot " << shot;
      // Shots to spare, so aiming stays on through the test; a tap fires at the offset as set.
      player->currentAmmo = 3;
      const float angle = turn(rng), distance = reach(rng);
      aim->localAimPosition = Vec3(distance * std::cos(angle), 0, distance * std::sin(angle));
      ui.Tap(kScreenMiddle);
      if (inFlight()) ++shot;
    }
    int waited = 0;
    while (inFlight() && waited++ < kMaxWaitFrames) ui.Step();
    ui.world.SetTrace(nullptr);
    trace.reset();

    const std::vector<Shot> shots = ShotsOf(testing_support::ReadTraceFile(dir / "trace.jsonl"));
    ASSERT_EQ(shots.size(), static_cast<size_t>(kShotsPerCase));
    int throughGates = 0;
    for (const Shot& s : shots) {
      if (!s.ended) continue;
      EXPECT_EQ(s.lit, s.passed) << "shot at frame " << s.frame << ": lit " << Describe(s.lit)
                                 << "passed " << Describe(s.passed);
      if (!s.passed.empty()) ++throughGates;
    }
    EXPECT_GT(throughGates, 0) << "no shot met a gate; the case tests nothing";
  }
}

}  // namespace
}  // namespace sky::test
