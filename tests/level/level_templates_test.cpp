// The enemy, spike and counter templates as a platform will place them, loaded from a small
// fixture scene: their references land on their own components, enemies are found where allies
// will look for them, a standing ally sets a spike off, and the counter shows and turns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/data/data_test_types.h"
#include "combat/defender.h"
#include "combat/standing_ally_poolable.h"
#include "level/enemy_controller.h"
#include "level/enemy_count_controller.h"
#include "level/spike_controller.h"
#include "platform/anim/animator.h"
#include "platform/data/assets.h"
#include "platform/engine/world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_object.h"
#include "platform/services/haptics.h"
#include "platform/ui/world_text.h"
#include "player/player_controller.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;
const std::string kFixture = std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/spikes";

class LevelTemplatesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::EnterFirstScene(world, kFixture, assets)); }

  SceneObject& Get(const char* path) { return test::FindOrFail(world, path); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  World world;
  std::unique_ptr<Assets> assets;
};

TEST_F(LevelTemplatesTest, EnemiesNameTheirOwnPartsAndAreFoundOnTheEnemyLayer) {
  const int enemyLayer = world.Physics().Layers().NameToLayer("Enemy");
  std::vector<Collider*> found;
  for (const char* path : {"Platform/Enemy0", "Platform/Enemy1", "Platform/Enemy2"}) {
    SCOPED_TRACE(path);
    SceneObject& enemy = Get(path);
    auto* defender = enemy.GetComponent<Defender>();
    ASSERT_TRUE(defender);
    EXPECT_EQ(defender->enemyCont.Get(), enemy.GetComponent<EnemyController>());
    EXPECT_EQ(defender->animator.Get(), enemy.GetComponent<Animator>());
    EXPECT_GT(defender->health, 0);
    EXPECT_EQ(enemy.Layer(), enemyLayer);
    // An ally a step away finds this very object with a sphere query on the enemy layer.
    world.Physics().OverlapSphere(enemy.Position() + Vec3(0, 0.5f, -1), 1, 1u << enemyLayer, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->Object(), &enemy);
  }
}

TEST_F(LevelTemplatesTest, AStandingAllyWalkingIntoASpikeFiresItAlone) {
  std::vector<HapticStrength> pulses;
  world.Haptics().SetObserver([&](HapticStrength s) { pulses.push_back(s); });
  SceneObject* prototype = assets->FindTemplate("Ally").Prototype();
  ASSERT_TRUE(prototype);
  SceneObject& ally = world.Instantiate(*prototype);
  ally.SetActive(true);
  ASSERT_TRUE(ally.GetComponent<StandingAllyPoolable>());
  // The standing ally's own collider comes with its behaviour; a figure-sized one stands in.
  auto& body = ally.AddComponent<CapsuleCollider>();
  body.radius = 0.3f;
  body.height = 1.7f;
  body.center = Vec3(0, 0.85f, 0);
  ally.SetPosition(Vec3(0, 0, -8));
  Step();

  SceneObject& left = Get("Platform/SpikeLeft");
  auto* fired = left.GetComponent<SpikeController>();
  auto* other = Get("Platform/SpikeRight").GetComponent<SpikeController>();
  ASSERT_TRUE(fired && other);
  const float restY = fired->meshTransform->LocalPosition().y;
  ally.SetPosition(left.Position() + Vec3(0.2f, 0, 0));
  Step(15);
  EXPECT_FALSE(fired->isActive);
  EXPECT_TRUE(other->isActive);
  EXPECT_NEAR(fired->meshTransform->LocalPosition().y, restY + 2, 1e-4f);
  EXPECT_EQ(pulses, std::vector<HapticStrength>{HapticStrength::Medium});
  Ref<SceneObject> gone = &left;
  Step(110);
  EXPECT_FALSE(gone);
}

TEST_F(LevelTemplatesTest, TheCounterShowsItsCountAndFacesTheHelicopter) {
  SceneObject& counterObject = Get("Platform/EnemyCounter");
  auto* counter = counterObject.GetComponent<EnemyCountController>();
  ASSERT_TRUE(counter && counter->text);
  EXPECT_EQ(counter->text->text, "3");
  counter->UpdateEnemyCount(2);
  EXPECT_EQ(counter->text->text, "2");

  SceneObject& helicopter = Get("Helicopter");
  ASSERT_EQ(PlayerController::instance.Get(), helicopter.GetComponent<PlayerController>());
  Step();
  const SceneObject& label = counter->text->Object();
  EXPECT_GT(glm::dot(label.Forward(), glm::normalize(helicopter.Position() - label.Position())),
            0.99999f);
  // World labels and boards are drawn far first: the badge must stay behind the number as the
  // camera sees it, or it covers it.
  const SceneObject* badge = label.Find("Badge");
  ASSERT_TRUE(badge);
  const Vec3 eye = Get("Camera").Position();
  EXPECT_GT(glm::distance(badge->Position(), eye), glm::distance(label.Position(), eye) + 0.1f);
}

}  // namespace
}  // namespace sky
