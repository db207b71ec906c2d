// Taps at the screen's centre, never a drag, on the real program headless: every shot flies the
// no-aim curve to the platform's centre, from wherever the helicopter has circled to. After the
// first stage no such shot may meet a + gate on a regular platform, or a player who never aims
// clears platforms by luck of the bearing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kSource = SKYDROP_SOURCE_DIR;

// The regular platforms of a stage: the boss platform comes after them and keeps its + gates
// in every ring.
int RegularPlatforms(int stage) {
  std::ifstream file(kSource + "/data/scenes/Stage" + std::to_string(stage) + ".json");
  const nlohmann::json scene = nlohmann::json::parse(file);
  for (const nlohmann::json& object : scene.at("objects"))
    for (const nlohmann::json& component : object.value("components", nlohmann::json::array()))
      if (component.value("type", "") == "LevelManager") return component.at("phases").size();
  return 0;
}

struct Taps {
  int shots = 0;       // shots fired at regular platforms
  int addGates = 0;    // + gates those shots' groups met
  int otherGates = 0;  // any other gate they met
};

Taps TapThrough(const testing_support::TempDir& dir, int stage, int seed) {
  const std::string input = (dir.Path() / "taps.json").string();
  const std::string trace = (dir.Path() / "trace.jsonl").string();
  // The start tap, then a tap every 1.5 s: about as often as the cannon reloads.
  nlohmann::json taps = nlohmann::json::array();
  for (int frame = 60; frame < 7200; frame += 90) {
    taps.push_back({{"frame", frame}, {"type", "down"}, {"x", 360}, {"y", 640}});
    taps.push_back({{"frame", frame + 2}, {"type", "up"}, {"x", 360}, {"y", 640}});
  }
  std::ofstream(input) << taps.dump();
  const std::string command =
      std::string(SKYDROP_BINARY) + " --headless --stage " + std::to_string(stage) + " --seed " +
      std::to_string(seed) + " --frames 7200 --size 720x1280 --settings :memory: --data " +
      kSource + "/data --input " + input + " --trace " + trace + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const int regular = RegularPlatforms(stage);
  Taps seen;
  // A gate line belongs to the group fired last: the groups of one platform share its gates.
  int platform = -1;
  for (const nlohmann::json& line : testing_support::ReadTraceFile(trace)) {
    const std::string kind = line.is_object() ? line.value("kind", "") : "";
    if (kind == "shot") {
      platform = line.value("platform", -1);
      seen.shots += platform >= 0 && platform < regular;
    } else if (kind == "gate" && platform >= 0 && platform < regular) {
      (line.value("function", "") == "Add" ? seen.addGates : seen.otherGates)++;
    }
  }
  return seen;
}

TEST(BlindTapsEndToEnd, ACentreShotMeetsNoPlusGateAfterTheFirstStage) {
  struct Case {
    int stage, seed;
  };
  int others = 0;
  for (const Case c : {Case{2, 1}, Case{9, 2}, Case{14, 3}, Case{20, 4}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " seed " + std::to_string(c.seed));
    testing_support::TempDir dir{"skydrop-taps"};
    const Taps seen = TapThrough(dir, c.stage, c.seed);
    // Enough shots for the helicopter to have fired from many bearings.
    EXPECT_GE(seen.shots, 9);
    EXPECT_EQ(seen.addGates, 0);
    others += seen.otherGates;
  }
  // The curve still runs through the outer rings: the multipliers and cuts there are met.
  EXPECT_GT(others, 0);
}

}  // namespace
}  // namespace sky
