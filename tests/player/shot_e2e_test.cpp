// One shot as a player makes it, on the real program headless: the start tap, a drag that aims
// the curve through the first stage's "X 2" gate once the helicopter has circled to it, the
// release. The trace must tell the story in order: the aim event and the shot, the gate's
// evaluation, and the landing of what came through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kSource = SKYDROP_SOURCE_DIR;

std::vector<nlohmann::json> PlayTheShot(const testing_support::TempDir& dir) {
  const std::string trace = (dir.Path() / "trace.jsonl").string();
  // The seed fixes the gate rings' shuffle and jitter, so the drag meets the same gate.
  const std::string command =
      std::string(SKYDROP_BINARY) +
      " --headless --stage 1 --seed 3 --frames 840 --settings :memory:" + " --data " + kSource +
      "/data --input " + kSource + "/tests/fixtures/input/shot_through_gate.json --trace " + trace +
      " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<nlohmann::json> lines;
  for (nlohmann::json& line : testing_support::ReadTraceFile(trace)) {
    const std::string kind = line.is_object() ? line.value("kind", "") : "";
    if (kind == "shot" || kind == "gate" || kind == "landing" ||
        (kind == "event" && line.value("name", "") == "AimLine.AimEvent"))
      lines.push_back(std::move(line));
  }
  return lines;
}

TEST(ShotEndToEnd, TheTraceShowsTheShotTheGateAndTheLanding) {
  testing_support::TempDir dir{"skydrop-shot"};
  const std::vector<nlohmann::json> story = PlayTheShot(dir);
  ASSERT_EQ(story.size(), 4u) << nlohmann::json(story).dump(1);

  EXPECT_EQ(story[0].value("name", ""), "AimLine.AimEvent");
  const nlohmann::json& shot = story[1];
  EXPECT_EQ(shot.value("kind", ""), "shot");
  EXPECT_EQ(shot.value("frame", -1), story[0].value("frame", -2)) << "fired on the release";
  EXPECT_EQ(shot.value("ammo", -1), 2) << "one of the platform's three shots";
  EXPECT_EQ(shot.value("platform", -1), 0);

  const nlohmann::json& gate = story[2];
  EXPECT_EQ(gate.value("kind", ""), "gate");
  EXPECT_EQ(gate.value("function", ""), "Multiply");
  EXPECT_EQ(gate.value("value", 0), 2);
  EXPECT_EQ(gate.value("before", 0), 1) << "a group leaves the cannon as one figure";
  EXPECT_EQ(gate.value("after", 0), 2);

  const nlohmann::json& landing = story[3];
  EXPECT_EQ(landing.value("kind", ""), "landing");
  EXPECT_TRUE(landing.value("landed", false));
  EXPECT_EQ(landing.value("allies", 0), 2);
  // About two seconds of flight.
  const int flight = landing.value("frame", 0) - shot.value("frame", 0);
  EXPECT_GE(flight, 110);
  EXPECT_LE(flight, 130);
}

}  // namespace
}  // namespace sky
