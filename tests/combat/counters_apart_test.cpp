// On the shipped first stage, in portrait and landscape: allies standing right under the enemy
// count of the platform in play, where their own count would hover over it, keep both numbers
// readable from the game camera as the helicopter circles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/ally_counter_poolable.h"
#include "core/pooling_manager.h"
#include "level/enemy_count_controller.h"
#include "level/platform_controller.h"
#include "platform/engine/game_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/ui/world_text.h"
#include "player/player_controller.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

// The test world on a screen of the given size.
class SizedWorld : public UiTestWorld {
 public:
  explicit SizedWorld(glm::ivec2 size) : size_(size) {}
  void PollInput(Input& input) override {
    UiTestWorld::PollInput(input);
    input.SetScreenSize(size_);
  }
  Vec2 Center() const { return Vec2(size_) * 0.5f; }

 private:
  glm::ivec2 size_;
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST(CountersApart, TheAllyCountNeverCoversTheEnemyCountFromTheGameCamera) {
  for (const glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1280, 720)}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    SizedWorld ui(size);
    std::vector<Problem> problems;
    std::unique_ptr<Assets> assets = LoadGameData(ui.world, kData, problems);
    ASSERT_TRUE(assets);
    ui.world.Scenes().SetSource(assets.get());
    ASSERT_TRUE(ui.world.Scenes().LoadNow(1));
    for (int i = 0; i < 70; ++i) ui.Step();
    ui.Tap(ui.Center());
    // The first platform comes into play once the helicopter has opened its door.
    PlatformController* platform = nullptr;
    for (int frame = 0; frame < 1200 && !platform; ++frame) {
      ui.Step();
      const PlayerController* player = PlayerController::instance.Get();
      PlatformController* active = player ? player->GetActivePlatform() : nullptr;
      if (active && active->enemyCounter && active->enemyCounter->Object().ActiveInHierarchy())
        platform = active;
    }
    ASSERT_TRUE(platform) << "the first platform never came into play";
    ASSERT_TRUE(platform->enemyCounter->text);

    // A landing right at the centre, under the enemy count.
    PoolingManager* pools = PoolingManager::instance.Get();
    ASSERT_TRUE(pools);
    std::vector<Ref<StandardPoolable>> allies;
    for (int i = 0; i < 4; ++i) {
      StandardPoolable* ally = pools->Request("StandingAlly");
      ASSERT_TRUE(ally);
      ally->Object().SetPosition(platform->Object().Position() +
                                 Vec3(0.3f * static_cast<float>(i), 0, 0));
      allies.emplace_back(ally);
    }
    auto* counter = pools->Request<AllyCounterPoolable>("AllyCounter");
    ASSERT_TRUE(counter && counter->text);
    counter->platform = platform;
    counter->SetAllies(allies);

    // Round the platform with the helicopter, while the allies fight under the counts.
    int seen = 0;
    for (int frame = 0; frame < 900 && !counter->insidePool; ++frame) {
      ui.Step();
      Rect mine, theirs;
      if (!ui.world.Ui().WorldLabelRect(*counter->text, mine) ||
          !platform->enemyCounter->Object().ActiveInHierarchy() ||
          !ui.world.Ui().WorldLabelRect(*platform->enemyCounter->text, theirs))
        continue;
      ++seen;
      ASSERT_FALSE(Overlap(mine, theirs))
          << "frame " << frame << ": ally count at (" << mine.min.x << ", " << mine.min.y << ")-("
          << mine.max.x << ", " << mine.max.y << "), enemy count at (" << theirs.min.x << ", "
          << theirs.min.y << ")-(" << theirs.max.x << ", " << theirs.max.y << ")";
    }
    EXPECT_GT(seen, 60) << "the two counts were on the screen together";
  }
}

}  // namespace
}  // namespace sky::test
