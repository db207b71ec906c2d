// The enemy, spike and counter templates as a platform will place them, loaded from a small
// fixture scene: their references land on their own components, enemies are found where allies
// will look for them, a standing ally sets a spike off, and the counter shows and turns.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "combat/defender.h"
#include "combat/spike_controller.h"
#include "combat/standing_ally_poolable.h"
#include "engine/anim/animator.h"
#include "engine/data/assets.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/scene_object.h"
#include "engine/services/haptics.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "level/enemy_controller.h"
#include "level/enemy_count_controller.h"
#include "player/player_controller.h"
#include "support/data_test_types.h"
#include "support/step_until.h"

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
  EXPECT_TRUE(testing_support::StepUntil([&] { Step(); }, [&] { return !gone; }))
      << "the fired spike stays";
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

// Over a point (x, z), whether an upward face of `mesh` at about the top's height lies under it.
bool GroundUnder(const MeshData& mesh, Vec2 p) {
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    bool flat = true;
    for (const Vertex* v : {&a, &b, &c})
      flat = flat && v->normal.y > 0.9f && std::abs(v->position.y) <= 0.1f;
    if (!flat) continue;
    const auto side = [p](Vec3 u, Vec3 v) {
      return (v.x - u.x) * (p.y - u.z) - (v.z - u.z) * (p.x - u.x);
    };
    const float ab = side(a.position, b.position), bc = side(b.position, c.position),
                ca = side(c.position, a.position);
    if ((ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0)) return true;
  }
  return false;
}

// A figure standing as far out as the platform lets it is still over ground, on every theme's
// top: the standing circle of the template, widened by an ally's own radius, lies on the meshes.
TEST(PlatformTopTest, TheStandingCircleLiesOnEveryThemesGround) {
  const nlohmann::json platform =
      nlohmann::json::parse(test::ReadSourceFile("data/templates/Platform.json"));
  const nlohmann::json ally =
      nlohmann::json::parse(test::ReadSourceFile("data/templates/Ally.json"));
  float body = 0;
  for (const nlohmann::json& c : ally["components"])
    if (c.value("type", "") == "CapsuleCollider") body = c["radius"].get<float>();
  ASSERT_GT(body, 0);
  const float standing = platform["components"][0]["standingRadius"].get<float>();
  ASSERT_GT(standing, 0);
  int grounds = 0;
  for (const nlohmann::json& child : platform["children"]) {
    if (child.value("layer", "") != "Ground") continue;
    const std::string name = child["components"][0]["mesh"].get<std::string>();
    SCOPED_TRACE(name);
    const MeshData* mesh = MeshLibrary::Get(name);
    ASSERT_TRUE(mesh);
    ++grounds;
    for (int k = 0; k < 72; ++k) {
      const float a = glm::radians(5.0f * static_cast<float>(k));
      const Vec2 p = (standing + body) * Vec2(std::sin(a), std::cos(a));
      EXPECT_TRUE(GroundUnder(*mesh, p)) << "no ground at " << p.x << ", " << p.y;
    }
  }
  EXPECT_EQ(grounds, 3);
}

}  // namespace
}  // namespace sky
