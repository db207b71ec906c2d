// The success panel's rating: the star rule over retries and shots carried to the boss platform,
// and a won level lighting its stars, writing its line, keeping the stage's best and tracing it.
#include "hud/level_stars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene_manager.h"
#include "engine/services/settings_store.h"
#include "engine/services/trace.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "hud/star_rating.h"
#include "hud_test_world.h"
#include "player/player_controller.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky::test {
namespace {

TEST(StarRatingTest, RetriesAndNoShotToSpareEachCostAStarDownToOne) {
  struct Case {
    int retries;
    int spared;
    int stars;
    const char* line;
  } cases[] = {
      {0, 1, 3, "PERFECT!"}, {0, 4, 3, "PERFECT!"}, {0, 0, 2, "GREAT!"},   {1, 2, 2, "GREAT!"},
      {1, 0, 1, "CLEARED!"}, {2, 3, 1, "CLEARED!"}, {5, 0, 1, "CLEARED!"}, {-1, 1, 3, "PERFECT!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.retries) + " retries, " + std::to_string(c.spared) + " spared");
    const int stars = StarRating(c.retries, c.spared);
    EXPECT_EQ(stars, c.stars);
    EXPECT_STREQ(StarLine(stars), c.line);
  }
}

class LevelStarsTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(hud.world.Scene());
    player = &hud.world.Scene().CreateObject("Helicopter").AddComponent<PlayerController>();
    SceneObject& panel = hud.Widget("Success");
    rating = &panel.AddComponent<LevelStars>();
    for (const char* name : {"Star0", "Star1", "Star2"}) {
      Image& star = hud.world.Scene().CreateObject(name, &panel).AddComponent<Image>();
      rating->stars.emplace_back(&star);
    }
    line = &hud.world.Scene().CreateObject("Line", &panel).AddComponent<Text>();
    rating->resultText = Ref<Text>(line);
  }

  Color StarColor(size_t i) const { return rating->stars[i]->color; }
  std::string BestKey() { return GameManager::BestStarsKey(hud.world.Scenes().ActiveSceneIndex()); }

  HudTestWorld hud;
  PlayerController* player = nullptr;
  LevelStars* rating = nullptr;
  Text* line = nullptr;
};

TEST_F(LevelStarsTest, AWonLevelLightsItsStarsKeepsTheBestAndTracesIt) {
  testing_support::TempDir dir("skydrop-level-stars");
  const std::string path = (dir / "trace.jsonl").string();
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  hud.world.SetTrace(trace.get());
  hud.Step();
  player->retries = 1;
  player->sparedShots = 2;
  hud.game->EndGame(true);
  hud.world.SetTrace(nullptr);
  trace.reset();

  EXPECT_EQ(rating->earned, 2);
  EXPECT_EQ(line->text, "GREAT!");
  EXPECT_EQ(StarColor(0), rating->earnedColor);
  EXPECT_EQ(StarColor(1), rating->earnedColor);
  EXPECT_EQ(StarColor(2), rating->missedColor);
  EXPECT_EQ(hud.world.Settings().GetInt(BestKey(), 0), 2);

  std::vector<nlohmann::json> stars;
  for (const nlohmann::json& l : testing_support::ReadTraceFile(path))
    if (l.is_object() && l.value("kind", "") == "stars") stars.push_back(l);
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars[0]["stars"], 2);
  EXPECT_EQ(stars[0]["best"], 2);
  EXPECT_EQ(stars[0]["retries"], 1);
  EXPECT_EQ(stars[0]["spared"], 2);
}

TEST_F(LevelStarsTest, AWorseRunShowsItsOwnStarsAndKeepsTheBetterBest) {
  hud.world.Settings().SetInt(BestKey(), 3);
  hud.Step();
  player->retries = 3;
  hud.game->EndGame(true);
  EXPECT_EQ(rating->earned, 1);
  EXPECT_EQ(line->text, "CLEARED!");
  EXPECT_EQ(StarColor(1), rating->missedColor);
  EXPECT_EQ(rating->best, 3);
  EXPECT_EQ(hud.world.Settings().GetInt(BestKey(), 0), 3);
}

}  // namespace
}  // namespace sky::test
