// The shipped game from launch: the boot scene starts the services and opens the stored stage,
// whose menu takes the first tap and reports the level start. Runs the real program headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "hud/canvas_manager.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

class BootTest : public testing::Test {
 protected:
  void SetUp() override {
    settings = (dir / "settings.db").string();
    // A tap at the screen centre well after the stage's menu is up (boot takes about 20 frames).
    std::ofstream(dir / "tap.json") << R"([{"frame": 100, "type": "down", "x": 360, "y": 640},
                                           {"frame": 101, "type": "up", "x": 360, "y": 640}])";
  }

  // Runs the program and returns its trace, one JSON object per line.
  std::vector<nlohmann::json> Play(int frames) {
    const fs::path trace = dir / "trace.jsonl";
    const std::string command = std::string(SKYDROP_BINARY) + " --headless --frames " +
                                std::to_string(frames) + " --data " + kData + " --settings " +
                                settings + " --input " + (dir / "tap.json").string() + " --trace " +
                                trace.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return testing_support::ReadTraceFile(trace);
  }

  // A player who has passed stage 1: the stage after it is stored as the one to open.
  void StorePassOfStageOne() {
    Log log;
    auto store = SettingsStore::Open(settings, log);
    ASSERT_TRUE(store);
    store->SetInt(GameManager::lastPlayedStageKey, 2);
    store->SetInt(GameManager::cumulativeStagePlayedKey, 2);
  }

  testing_support::TempDir scratch{"skydrop-boot"};
  const fs::path& dir = scratch.Path();
  std::string settings;
};

// What a trace line says, in one comparable text: "log:<text>" or "scene:<index>".
std::vector<std::string> Milestones(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> out;
  for (const nlohmann::json& line : trace) {
    if (!line.is_object()) continue;
    const std::string kind = line.value("kind", "");
    if (kind == "log") out.push_back("log:" + line.value("text", ""));
    if (kind == "scene") out.push_back("scene:" + std::to_string(line.value("index", -1)));
  }
  return out;
}

// True when `wanted` appear in `seen` in this order, with anything in between.
testing::AssertionResult InOrder(const std::vector<std::string>& seen,
                                 const std::vector<std::string>& wanted) {
  size_t next = 0;
  for (const std::string& s : seen)
    if (next < wanted.size() && s == wanted[next]) ++next;
  if (next == wanted.size()) return testing::AssertionSuccess();
  std::string all;
  for (const std::string& s : seen) all += "\n  " + s;
  return testing::AssertionFailure() << "missing \"" << wanted[next] << "\" in order; saw:" << all;
}

TEST_F(BootTest, FirstLaunchOpensStageOneAndTheTapStartsLevelOne) {
  const std::vector<std::string> seen = Milestones(Play(130));
  EXPECT_TRUE(
      InOrder(seen, {"scene:0", "log:(Analytics) Begin SDK init.", "log:(Analytics) Begin game.",
                     "scene:1", "log:(Analytics) LevelStarted: 1"}));
}

TEST_F(BootTest, AfterAPassTheNextLaunchOpensStageTwoAsLevelTwo) {
  StorePassOfStageOne();
  const std::vector<std::string> seen = Milestones(Play(130));
  EXPECT_TRUE(
      InOrder(seen, {"log:(Analytics) Begin game.", "scene:2", "log:(Analytics) LevelStarted: 2"}));
  EXPECT_FALSE(InOrder(seen, {"scene:1"}));

  // The label itself, read from the same boot played in-process.
  WorldOptions options;
  options.settingsPath = settings;
  World world(options);
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, kData, problems);
  ASSERT_TRUE(assets);
  world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  for (int i = 0; i < 120 && world.Scenes().ActiveSceneIndex() != 2; ++i) world.Step(1.0f / 60);
  ASSERT_EQ(world.Scenes().ActiveSceneIndex(), 2);
  world.Step(1.0f / 60);
  CanvasManager* canvas = CanvasManager::instance.Get();
  ASSERT_TRUE(canvas && canvas->levelText);
  EXPECT_EQ(canvas->levelText->text, "Level 2");
}

}  // namespace
}  // namespace sky
