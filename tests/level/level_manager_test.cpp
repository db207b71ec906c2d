// The level laid out on the manager's first frame, and `skydrop check` on level data that cannot
// be laid out or played.
#include "level/level_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "hud/progressbar_controller.h"
#include "level/enemy_count_controller.h"
#include "level_test_world.h"

namespace sky::test {
namespace {

using LevelLayoutTest = LevelTest;

// Each pass sets up its data between entering the scene and the first Step, because the manager
// lays its platforms out on that frame. A level with n regular phases has n + 1 platforms, the
// boss platform being the last in the list.
TEST_F(LevelLayoutTest, OnePlatformPerPhaseThenTheBossAtAbsolutePositionsUnderTheManager) {
  struct Case {
    size_t regular;
    std::vector<Vec3> positions;
  };
  // Platform i stands at i * (-50, 0, 125). With three regular phases the boss platform is index
  // 3, at (-150, 0, 375); with none it is index 0 and takes the origin.
  for (const Case& c : {Case{0, {{0, 0, 0}}},
                        Case{3, {{0, 0, 0}, {-50, 0, 125}, {-100, 0, 250}, {-150, 0, 375}}}}) {
    SCOPED_TRACE(c.regular);
    // Entering the scene again gives each case a manager that has not laid anything out yet. The
    // pointer set by SetUp belongs to the previous scene, so it is read anew.
    ASSERT_TRUE(EnterFirstScene(world, LevelFixtureDir(), assets));
    level = LevelManager::instance.Get();
    // Added before the step so that the layout finds it and can hand it the number of platforms.
    auto& progress = world.Scene().CreateObject("Progress").AddComponent<ProgressbarController>();
    level->phases.assign(c.regular, LevelPhase{});
    level->bossPhase.enemyCount = 2;
    level->Object().SetPosition({7, 3, -2});  // the platforms do not follow it
    Step();

    // Stops the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(level->levelPlatforms.size(), c.positions.size());
    for (size_t i = 0; i < c.positions.size(); ++i) {
      PlatformController* platform = level->levelPlatforms[i].Get();
      ASSERT_NE(platform, nullptr);
      EXPECT_EQ(platform->Object().Position(), c.positions[i]) << i;
      EXPECT_EQ(platform->Object().Parent(), &level->Object());
      // True for the last index only; with no regular phase that is index 0, so the single
      // platform is the boss one.
      EXPECT_EQ(platform->isBossPhase, i + 1 == c.positions.size());
      EXPECT_FALSE(platform->enemyParent->ActiveSelf());
      EXPECT_FALSE(platform->gateParent->ActiveSelf());
      EXPECT_FALSE(platform->spikeParent->ActiveSelf());
      EXPECT_FALSE(platform->enemyCounter->Object().ActiveSelf());
    }
    // Two is the count given to bossPhase above, so this shows that the last platform was
    // furnished from that phase and not from a regular one.
    EXPECT_EQ(level->levelPlatforms.back()->enemyCount, 2);
    EXPECT_EQ(progress.platformCount, static_cast<float>(c.positions.size()));
    // The manager goes from (7, 3, -2) back to the origin, which carries the first platform from
    // (0, 0, 0) to (-7, -3, 2).
    level->Object().SetPosition({0, 0, 0});
    EXPECT_NE(level->levelPlatforms[0]->Object().Position(), c.positions[0])
        << "children now: moving the manager moves them";
  }
}

// The first pass leaves the template reference empty; the second names an object that exists but
// has no PlatformController. Both must end the same way: one warning, no platforms and a progress
// bar left at zero.
TEST_F(LevelLayoutTest, NoUsablePlatformTemplateIsOneWarningAndNoLayout) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named);
    ASSERT_TRUE(EnterFirstScene(world, LevelFixtureDir(), assets));
    level = LevelManager::instance.Get();
    SceneObject& bare = world.Scene().CreateObject("NotAPlatform");
    auto& progress = world.Scene().CreateObject("Progress").AddComponent<ProgressbarController>();
    level->platformPrefab = {};
    if (named) {
      level->platformPrefab.name = "NotAPlatform";
      level->platformPrefab.prototype = Ref<SceneObject>(&bare);
    }
    // Drops whatever entering the scene may have logged, so that the count covers the layout frame
    // alone.
    warnings.clear();
    Step();
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(level->levelPlatforms.empty());
    EXPECT_EQ(progress.platformCount, 0);
  }
}

// The fixture copied to a scratch folder with one file changed, then checked.
std::vector<std::string> CheckChanged(const std::string& file,
                                      const std::function<void(nlohmann::json&)>& change) {
  TempDataDir dir;
  std::filesystem::copy(LevelFixtureDir(), dir.Path(), std::filesystem::copy_options::recursive);
  nlohmann::json data = nlohmann::json::parse(std::ifstream(dir.Path() / file));
  change(data);
  dir.Write(file, data.dump(1));
  std::vector<std::string> found;
  // A problem is reduced to "file:pointer", so the wording of its message may change freely. The
  // sort makes the order of reporting irrelevant, but it means that expected lists must be written
  // in sorted order too.
  for (const Problem& p : CheckData(dir.Path())) found.push_back(p.file + ":" + p.pointer);
  std::sort(found.begin(), found.end());
  return found;
}

TEST(LevelCheck, ReportsLevelDataThatCannotBeLaidOutOrPlayed) {
  EXPECT_TRUE(CheckData(LevelFixtureDir()).empty());
  const std::string level = "scenes/Stage.json:/objects/2/components/0";
  using json = nlohmann::json;
  struct Case {
    const char* what;
    std::string file;
    std::function<void(json&)> change;
    std::vector<std::string> expected;
  };
  auto manager = [](json& d) -> json& { return d["objects"][2]["components"][0]; };
  const std::vector<Case> cases = {
      {"no regular phase",
       "scenes/Stage.json",
       [&](json& d) { manager(d)["phases"] = json::array(); },
       {level + "/phases"}},
      {"a regular phase without enemies, which would never be cleared",
       "scenes/Stage.json",
       [&](json& d) { manager(d)["phases"][0]["enemyCount"] = 0; },
       {level + "/phases/0/enemyCount"}},
      {"no platform template",
       "scenes/Stage.json",
       [&](json& d) { manager(d).erase("platformPrefab"); },
       {level + "/platformPrefab"}},
      {"negative counts",
       "scenes/Stage.json",
       [&](json& d) {
         manager(d)["phases"][1]["enemyCount"] = -1;
         manager(d)["bossPhase"]["spikeCount"] = -3;
       },
       {level + "/bossPhase/spikeCount", level + "/phases/1/enemyCount"}},
      {"no aim line in the stage",
       "scenes/Stage.json",
       [](json& d) { d["objects"][3]["components"] = json::array(); },
       {level}},
      {"platform without its counter",
       "templates/Platform.json",
       [](json& d) { d["children"].erase(3); },
       {"templates/Platform.json:/components/0"}},
      {"platform whose counter is inactive",
       "templates/Platform.json",
       [](json& d) { d["children"][3]["active"] = false; },
       {"templates/Platform.json:/components/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckChanged(c.file, c.change), c.expected);
  }
}

}  // namespace
}  // namespace sky::test
