// The level loop on the real program, headless. The whole road of a level, in order, is played
// by the autoplay, which aims through the gates: a player who only taps fires single figures at
// the centre, too few ever to win the boss fight. A platform that runs out of shots and allies
// must be tried again, which such a tapping player shows: each tap at the continue button's
// height fires a group at the platform's centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

class LevelLoopTest : public testing::Test {
 protected:
  // Generous: the autoplay's first stage takes about a minute and a half of game time.
  static constexpr int kFirstStageFrameCap = 60 * 600;

  // Taps at (360, 973): the start tap at frame 120, then one every 80 frames from frame 300.
  std::vector<nlohmann::json> Play(const std::string& options, int frames) {
    nlohmann::json taps = nlohmann::json::array();
    for (int f = 120; f < frames; f = f < 300 ? 300 : f + 80) {
      taps.push_back({{"frame", f}, {"type", "down"}, {"x", 360}, {"y", 973}});
      taps.push_back({{"frame", f + 1}, {"type", "up"}, {"x", 360}, {"y", 973}});
    }
    std::ofstream(dir.Path() / "taps.json") << taps.dump();
    return Run(options + " --input " + (dir.Path() / "taps.json").string(), frames);
  }
  // From the boot scene, the first stage played by the autoplay, ended once the next one is
  // entered.
  std::vector<nlohmann::json> PlayFirstStage() {
    return Run("--autoplay --levels 1", kFirstStageFrameCap);
  }
  std::vector<nlohmann::json> Run(const std::string& options, int frames) {
    const std::string trace = (dir.Path() / "trace.jsonl").string();
    const std::string command = std::string(SKYDROP_BINARY) + " --headless --seed 3 --frames " +
                                std::to_string(frames) + " " + options + " --data " + kData +
                                " --settings " + (dir.Path() / "settings.db").string() +
                                " --trace " + trace + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return testing_support::ReadTraceFile(trace);
  }

  testing_support::TempDir dir{"skydrop-loop"};
};

// A line as one comparable word: the event's name, "log:<text>", "scene:<index>" or the kind.
std::string Word(const nlohmann::json& line) {
  const std::string kind = line.value("kind", "");
  if (kind == "event") return line.value("name", "");
  if (kind == "log") return "log:" + line.value("text", "");
  if (kind == "scene") return "scene:" + std::to_string(line.value("index", -1));
  return kind;
}

TEST_F(LevelLoopTest, TheFirstStagePlaysFromTheStartTapToTheNextStage) {
  const std::vector<nlohmann::json> trace = PlayFirstStage();
  const std::vector<std::string> road = {
      "scene:1",
      "GameManager.LevelStartedEvent",
      "shot",
      "landing",
      "PlatformController.PlatformClearedEvent",
      "PlatformController.PlatformClearedEvent",
      "PlayerController.FinalGroupLandedEvent",
      "PlatformController.PlatformClearedEvent",  // the chibi boss's death clears the last one
      "GameManager.LevelSuccessEvent",
      "log:(Analytics) LevelPassed: 1",
      "scene:2",
  };
  size_t next = 0;
  for (const nlohmann::json& line : trace)
    if (next < road.size() && Word(line) == road[next]) ++next;
  EXPECT_EQ(next, road.size()) << "the road stopped before: "
                               << road[std::min(next, road.size() - 1)];

  // Each cleared platform traces its fight won in the frame it is cleared, in the order of play;
  // the boss fight comes last, after the landing that merged the allies into the player's unit.
  std::vector<nlohmann::json> fights;
  int clearedFrame = -1, mergedAllies = 0;
  for (const nlohmann::json& line : trace) {
    if (Word(line) == "scene:2") break;
    const std::string kind = line.value("kind", "");
    if (Word(line) == "PlatformController.PlatformClearedEvent")
      clearedFrame = line.value("frame", 0);
    if (kind == "boss") mergedAllies = line.value("allies", 0);
    // A lost fight, should the autoplay lose one, is the retry test's matter.
    if (kind != "fight" || !line.value("won", false)) continue;
    EXPECT_EQ(line.value("frame", -1), clearedFrame) << line.dump();
    EXPECT_GT(line.value("seconds", 0.0), 0.0) << line.dump();
    fights.push_back(line);
  }
  ASSERT_GE(fights.size(), 2u);
  for (size_t i = 0; i < fights.size(); ++i) {
    EXPECT_EQ(fights[i].value("platform", -1), static_cast<int>(i));
    EXPECT_EQ(fights[i].value("boss", false), i + 1 == fights.size()) << fights[i].dump();
  }
  EXPECT_GT(mergedAllies, 0) << "no boss line before the boss fight";
}

// The sounds of the first stage, up to the next stage's scene line: each moment in the order a
// level meets them, and the shot, gate and landing sounds each right after their own line.
TEST_F(LevelLoopTest, TheFirstStageSoundsItsMomentsInOrder) {
  const std::vector<nlohmann::json> trace = PlayFirstStage();
  const std::vector<std::string> road = {
      "button",  // the start tap
      "shot",   "gate_good",    "land",      "punch",      "hit",
      "death",  "boss_convert", "boss_roar", "boss_death", "success",
      "button",  // continue
  };
  std::vector<std::string> sounds;
  std::string error;
  for (size_t i = 0; i < trace.size() && Word(trace[i]) != "scene:2"; ++i) {
    const nlohmann::json& line = trace[i];
    const std::string kind = line.value("kind", "");
    if (kind == "sound") sounds.push_back(line.value("name", ""));
    // What must sound at once after a line of these kinds; empty: nothing of its own.
    std::string expected;
    if (kind == "shot") expected = "shot";
    if (kind == "gate") {
      const std::string function = line.value("function", "");
      expected = function == "Subtract" || function == "Divide" ? "gate_bad" : "gate_good";
    }
    if (kind == "landing" && line.value("landed", false)) expected = "land";
    const nlohmann::json after = i + 1 < trace.size() ? trace[i + 1] : nlohmann::json::object();
    const bool heard = after.value("kind", "") == "sound" && after.value("name", "") == expected;
    if (!expected.empty() && !heard && error.empty())
      error = "line " + std::to_string(i) + " (" + line.dump() + ") is not followed by " + expected;
    if (kind == "landing" && !line.value("landed", true) && after.value("name", "") == "land")
      error = "a group that never landed sounded a landing at line " + std::to_string(i);
  }
  EXPECT_TRUE(error.empty()) << error;
  size_t next = 0;
  for (const std::string& sound : sounds)
    if (next < road.size() && sound == road[next]) ++next;
  EXPECT_EQ(next, road.size()) << "the sounds stopped before: "
                               << road[std::min(next, road.size() - 1)];
}

TEST_F(LevelLoopTest, APlatformOutOfShotsAndAlliesIsTriedAgain) {
  // On the fourth stage a tapping player's three shots at a time do not clear every platform;
  // generous: a lost fight ends when its last ally falls, which takes a while.
  const std::vector<nlohmann::json> trace = Play("--stage 4", 6000);
  int lastPlatform = -1, lastAmmo = -1;
  bool retried = false;
  for (const nlohmann::json& line : trace) {
    if (line.value("kind", "") != "shot") continue;
    const int platform = line.value("platform", -1), ammo = line.value("ammo", -1);
    if (platform == lastPlatform && lastAmmo == 0 && ammo == 2) retried = true;
    lastPlatform = platform;
    lastAmmo = ammo;
  }
  EXPECT_TRUE(retried) << "no platform was given its shots back";
  // The lost fight is traced before its platform is rebuilt, on the platform it was lost on.
  int lostOn = -1;
  bool tracedFirst = false;
  for (const nlohmann::json& line : trace) {
    const std::string kind = line.value("kind", "");
    if (kind == "fight" && !line.value("won", true)) lostOn = line.value("platform", -1);
    if (kind == "retry") {
      tracedFirst = lostOn == line.value("platform", -2);
      break;
    }
  }
  EXPECT_TRUE(tracedFirst) << "the retry had no lost fight of its platform before it";
  const auto tryAgain = std::find_if(trace.begin(), trace.end(), [](const nlohmann::json& line) {
    return line.value("kind", "") == "sound" && line.value("name", "") == "try_again";
  });
  EXPECT_NE(tryAgain, trace.end()) << "the retry flashed no sound";
}

}  // namespace
}  // namespace sky
