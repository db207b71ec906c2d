// Sphere overlaps and line casts: layer masks, triggers, shapes under rotation and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/capsule_collider.h"
#include "support/physics_test_world.h"

namespace sky::test {
namespace {

std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> names;
  for (const Collider* c : colliders) names.push_back(c->Name());
  return names;
}

// Four spheres on a line along x and one box trigger, on different layers.
class QueryTest : public testing::Test {
 protected:
  void SetUp() override {
    w.Sphere("ally", {0, 0, 0}, 0.5f, PhysicsWorld::kAlly);
    w.Sphere("enemy", {2, 0, 0}, 0.5f, PhysicsWorld::kEnemy);
    w.Box("gate", {4, 0, 0}, {1, 1, 1}, PhysicsWorld::kGate, true);
    w.Sphere("enemy2", {6, 0, 0}, 0.5f, PhysicsWorld::kEnemy);
    w.Sphere("hidden", {1, 0, 0}, 0.5f, PhysicsWorld::kEnemy).SetActive(false);
    w.Step();
  }
  PhysicsWorld w;
  std::vector<Collider*> found;
  const uint32_t all = kAllLayers;
  const uint32_t enemies = 1u << PhysicsWorld::kEnemy;
  const uint32_t gates = 1u << PhysicsWorld::kGate;
};

TEST_F(QueryTest, OverlapSphereHonoursMaskTriggersAndReach) {
  struct Case {
    Vec3 center;
    float radius;
    uint32_t mask;
    bool triggers;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, 10, kAllLayers, true, {"ally", "enemy", "gate", "enemy2"}},
      {{0, 0, 0}, 10, kAllLayers, false, {"ally", "enemy", "enemy2"}},
      {{0, 0, 0}, 10, 1u << PhysicsWorld::kEnemy, true, {"enemy", "enemy2"}},
      {{0, 0, 0}, 10, 0, true, {}},
      {{1, 0, 0}, 0.5f, kAllLayers, true, {"ally", "enemy"}},  // both surfaces just reached
      {{1, 0, 0}, 0.49f, kAllLayers, true, {}},
      {{3.2f, 0.4f, 0}, 0.3f, kAllLayers, true, {"gate"}},  // the box's corner region
      {{3.2f, 0.7f, 0}, 0.3f, kAllLayers, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.y << " r" << c.radius);
    EXPECT_EQ(w.Physics().OverlapSphere(c.center, c.radius, c.mask, found, c.triggers),
              static_cast<int>(c.expected.size()));
    EXPECT_EQ(Names(found), c.expected);
    // The early-out question answers what the count says.
    EXPECT_EQ(w.Physics().AnyOverlap(c.center, c.radius, c.mask, c.triggers), !c.expected.empty());
  }
  EXPECT_FALSE(w.Physics().AnyOverlap({0, 0, 0}, -1, kAllLayers));
  EXPECT_FALSE(w.Physics().AnyOverlap({NAN, 0, 0}, 10, kAllLayers));
}

TEST_F(QueryTest, LinecastFindsTheNearestHitAndAllHitsInOrder) {
  struct Case {
    Vec3 from, to;
    uint32_t mask;
    bool triggers;
    std::vector<std::string> expected;  // nearest first
    float firstDistance;
  };
  const Case cases[] = {
      {{-2, 0, 0}, {8, 0, 0}, kAllLayers, true, {"ally", "enemy", "gate", "enemy2"}, 1.5f},
      {{8, 0, 0}, {-2, 0, 0}, kAllLayers, true, {"enemy2", "gate", "enemy", "ally"}, 1.5f},
      {{-2, 0, 0}, {8, 0, 0}, kAllLayers, false, {"ally", "enemy", "enemy2"}, 1.5f},
      {{-2, 0, 0}, {8, 0, 0}, 1u << PhysicsWorld::kGate, true, {"gate"}, 5.5f},
      {{-2, 0, 0}, {1, 0, 0}, kAllLayers, true, {"ally"}, 1.5f},  // stops short of the enemy
      {{-2, 2, 0}, {8, 2, 0}, kAllLayers, true, {}, 0},           // passes above everything
      {{3, 0, 0}, {3, 0, 0}, kAllLayers, true, {}, 0},            // no segment at all
  };
  std::vector<RaycastHit> hits;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "->" << c.to.x << " mask " << c.mask);
    RaycastHit hit;
    const bool any = w.Physics().Linecast(c.from, c.to, hit, c.mask, c.triggers);
    ASSERT_EQ(any, !c.expected.empty());
    w.Physics().LinecastAll(c.from, c.to, hits, c.mask, c.triggers);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.collider->Name());
    EXPECT_EQ(names, c.expected);
    if (!any) continue;
    EXPECT_EQ(hit.collider->Name(), c.expected.front());
    EXPECT_NEAR(hit.distance, c.firstDistance, 1e-3);
    EXPECT_NEAR(glm::length(hit.point - c.from), c.firstDistance, 1e-3);
    EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.to - c.from)), -1, 1e-3);
  }
}

TEST_F(QueryTest, CollidersFollowMovesScaleAndRotationFromTheNextStep) {
  SceneObject& box = *w.world.Scene().Find("gate");
  box.SetLocalScale({1, 4, 1});
  box.SetEulerAngles({0, 0, 90});  // the tall box now lies along x: 4 long, 1 high
  SceneObject& ally = *w.world.Scene().Find("ally");
  ally.SetPosition({0, 5, 0});
  // Queries see the last step's world until the next one.
  EXPECT_EQ(Names((w.Physics().OverlapSphere({0, 0, 0}, 0.1f, all, found), found)),
            std::vector<std::string>{"ally"});
  w.Step();
  EXPECT_TRUE(Names((w.Physics().OverlapSphere({0, 0, 0}, 0.1f, all, found), found)).empty());
  EXPECT_EQ(Names((w.Physics().OverlapSphere({0, 5, 0}, 0.1f, all, found), found)),
            std::vector<std::string>{"ally"});
  EXPECT_EQ(Names((w.Physics().OverlapSphere({5.9f, 0, 0}, 0.05f, gates, found), found)),
            std::vector<std::string>{"gate"});
  EXPECT_TRUE(Names((w.Physics().OverlapSphere({4, 0.6f, 0}, 0.05f, gates, found), found)).empty());

  // A capsule along its object's y: radius scaled by the larger of x and z (to 1), height by y
  // (4), so the caps end 2 above and below.
  SceneObject& pole = w.world.Scene().CreateObject("pole");
  pole.SetPosition({10, 0, 0});
  pole.SetLocalScale({2, 1, 1});
  auto& capsule = pole.AddComponent<CapsuleCollider>();
  capsule.radius = 0.5f;
  capsule.height = 4;
  w.Step();
  EXPECT_EQ(w.Physics().OverlapSphere({10, 1.9f, 0}, 0.05f, all, found), 1);  // cap top at 2
  EXPECT_EQ(w.Physics().OverlapSphere({10, 2.1f, 0}, 0.05f, all, found), 0);
  EXPECT_EQ(w.Physics().OverlapSphere({10.95f, 0, 0}, 0.01f, all, found), 1);
}

TEST_F(QueryTest, FindNearestTakesTheClosestAcceptedCentre) {
  Collider* nearest = w.Physics().FindNearest({2.9f, 0, 0}, enemies, 100);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->Name(), "enemy");
  nearest = w.Physics().FindNearest({2.9f, 0, 0}, enemies, 100,
                                    [](const Collider& c) { return c.Name() != "enemy"; });
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->Name(), "enemy2");
  EXPECT_FALSE(w.Physics().FindNearest({2.9f, 0, 0}, enemies, 0.5f));
  EXPECT_EQ(w.Physics().FindNearest({3.9f, 0, 0}, all, 100)->Name(), "gate");
}

TEST_F(QueryTest, BadInputFindsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(w.Physics().OverlapSphere({nan, 0, 0}, 1, all, found), 0);
  EXPECT_EQ(w.Physics().OverlapSphere({0, 0, 0}, -1, all, found), 0);
  RaycastHit hit;
  EXPECT_FALSE(w.Physics().Linecast({nan, 0, 0}, {8, 0, 0}, hit));
  EXPECT_FALSE(w.Physics().FindNearest({0, 0, 0}, all, nan));
  // A collider with a broken size still stands somewhere, tiny.
  w.world.Scene().Find("enemy")->GetComponent<SphereCollider>()->radius = nan;
  w.Step();
  EXPECT_EQ(Names((w.Physics().OverlapSphere({2, 0, 0}, 0.1f, enemies, found), found)),
            std::vector<std::string>{"enemy"});
}

}  // namespace
}  // namespace sky::test
