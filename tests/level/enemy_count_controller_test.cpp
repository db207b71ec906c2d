// The enemy counter: the number it shows, and that its label keeps facing the player.
#include "level/enemy_count_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/scene/scene_object.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "player/player_controller.h"

namespace sky {
namespace {

// One frame at 60 frames per second.
constexpr float kDt = 1.0f / 60;

class EnemyCountTest : public testing::Test {
 protected:
  EnemyCountTest() {
    // The counter sits on a turned platform, so the label's local and world axes differ.
    SceneObject& platform = world.Scene().CreateObject("Platform");
    // With the platform turned by 70 degrees, the counter's offset (0, 3, 1) puts the label near
    // (4.94, 4, 30.34) in the world. Code that mixed local and world rotation would miss the
    // player.
    platform.SetPosition(Vec3(4, 1, 30));
    platform.SetEulerAngles(Vec3(0, 70, 0));
    SceneObject& root = world.Scene().CreateObject("EnemyCounter", &platform);
    root.SetLocalPosition(Vec3(0, 3, 1));
    SceneObject& labelObject = world.Scene().CreateObject("Label", &root);
    labelObject.SetLocalEulerAngles(Vec3(10, 20, 0));
    label = &labelObject.AddComponent<WorldText>();
    counter = &root.AddComponent<EnemyCountController>();
    counter->text = label;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  World world;
  // Both pointers refer to components owned by the scene in world and are valid only as long as it
  // is.
  WorldText* label = nullptr;
  EnemyCountController* counter = nullptr;
};

// The text must change within UpdateEnemyCount, since no frame is stepped. The smallest int32_t
// has no positive counterpart, so formatting by negating the number would overflow.
TEST_F(EnemyCountTest, ShowsTheCountInPlainDecimal) {
  const struct {
    int32_t count;
    const char* shown;
  } cases[] = {{0, "0"},
               {12, "12"},
               {-3, "-3"},
               {std::numeric_limits<int32_t>::max(), "2147483647"},
               {std::numeric_limits<int32_t>::min(), "-2147483648"}};
  for (const auto& c : cases) {
    counter->UpdateEnemyCount(c.count);
    EXPECT_EQ(label->text, c.shown) << c.count;
  }
}

TEST_F(EnemyCountTest, TurnsTheLabelToFaceThePlayerWhereverItGoes) {
  SceneObject& helicopter = world.Scene().CreateObject("Helicopter");
  helicopter.SetPosition(Vec3(-10, 12, -20));
  SceneObject& player = world.Scene().CreateObject("Player", &helicopter);
  // The player moves only through its parent, so the label has to aim at the world position, not
  // the local one, which stays (1, 0, 0).
  player.SetLocalPosition(Vec3(1, 0, 0));
  player.AddComponent<PlayerController>();
  ASSERT_EQ(PlayerController::instance.Get(), player.GetComponent<PlayerController>());

  // The third place puts the player at (5, 50, 31), almost straight above the label, where little
  // horizontal direction is left to turn by.
  const Vec3 places[] = {{-10, 12, -20}, {40, 2, 30}, {4, 50, 31}, {4, 4, 80}};
  for (Vec3 at : places) {
    helicopter.SetPosition(at);
    Step();
    const SceneObject& o = label->Object();
    const Vec3 toPlayer = glm::normalize(player.Position() - o.Position());
    // A dot product above 0.99999 allows about a quarter of a degree between the label's forward
    // axis and the direction to the player.
    EXPECT_GT(glm::dot(o.Forward(), toPlayer), 0.99999f)
        << "player at " << at.x << "," << at.y << "," << at.z;
    // Kept upright: a label turned on its side would read askew.
    EXPECT_NEAR(glm::dot(o.Right(), Vec3(0, 1, 0)), 0, 1e-4f);
  }
}

TEST_F(EnemyCountTest, KeepsItsRotationWithoutAPlayer) {
  // The instance is static and shared between tests, so this makes sure that no player from
  // another test is still registered.
  ASSERT_FALSE(PlayerController::instance);
  const Quat before = label->Object().Rotation();
  Step(3);
  const Quat after = label->Object().Rotation();
  // For unit quaternions a dot product of 1 means the same rotation.
  EXPECT_NEAR(glm::dot(before, after), 1, 1e-6f);
}

}  // namespace
}  // namespace sky
