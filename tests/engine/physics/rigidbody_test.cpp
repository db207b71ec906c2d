// Rigid bodies: kinematic ones follow their object, dynamic ones fall and land, and the switch
// between the two works both ways; forces in each mode.
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include "support/physics_test_world.h"

namespace sky::test {
namespace {

// A body with a small ball collider above a wide ground box whose top is at y = 0.
class RigidbodyTest : public testing::Test {
 protected:
  void SetUp() override {
    w.Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& o = w.Sphere("ball", {0, 5, 0}, 0.5f);
    body = &o.AddComponent<Rigidbody>();
    ball = &o;
  }
  PhysicsWorld w;
  SceneObject* ball = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(RigidbodyTest, KinematicSwitchStopsAndStartsFalling) {
  body->isKinematic = true;
  w.Step(30);
  EXPECT_EQ(ball->Position(), Vec3(0, 5, 0));

  body->isKinematic = false;
  w.Step(30);  // half a second of free fall: about 1.2 down
  const float fallen = 5 - ball->Position().y;
  EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.15f);
  EXPECT_LT(body->Velocity().y, -4);

  body->isKinematic = true;
  const Vec3 held = ball->Position();
  w.Step(30);
  EXPECT_EQ(ball->Position(), held);
  EXPECT_EQ(body->Velocity(), Vec3(0));
  // Kinematic, it goes where its object is moved, and its collider with it.
  ball->SetPosition({3, 1, 0});
  w.Step();
  std::vector<Collider*> found;
  EXPECT_EQ(w.Physics().OverlapSphere({3, 1, 0}, 0.1f, kAllLayers, found), 1);
}

TEST_F(RigidbodyTest, DynamicBodyLandsOnTheGroundAndCanBeMovedByCode) {
  w.Step(180);
  EXPECT_NEAR(ball->Position().y, 0.5f, 0.05f);
  ball->SetPosition({5, 3, 0});  // code moves a dynamic body: it jumps there and falls again
  w.Step();
  EXPECT_NEAR(ball->Position().x, 5, 1e-4);
  EXPECT_GT(ball->Position().y, 2.9f);
  w.Step(180);
  EXPECT_NEAR(ball->Position().y, 0.5f, 0.05f);
}

// A pooled object goes inactive and comes back many times: its collider and body get their old
// physics state back, fall and land again, and change shape in between without anything left
// pointing at the old one (the sanitizer build catches that).
TEST_F(RigidbodyTest, DisabledAndEnabledAgainTheBodyAndColliderWorkAsNew) {
  auto& sphere = *ball->GetComponent<SphereCollider>();
  const int colliders = w.Physics().ColliderCount();
  for (int round = 0; round < 3; ++round) {
    w.Step(90);
    ASSERT_NEAR(ball->Position().y, sphere.radius, 0.05f) << "landed, round " << round;
    ball->SetActive(false);
    EXPECT_EQ(w.Physics().ColliderCount(), colliders - 1);
    std::vector<Collider*> found;
    EXPECT_EQ(w.Physics().OverlapSphere(ball->Position(), 0.1f, kAllLayers, found), 0)
        << "a parked collider is not found";
    sphere.radius = 0.25f + 0.25f * static_cast<float>(round);  // a new shape each time
    ball->SetPosition({static_cast<float>(round), 4, 0});
    ball->SetActive(true);
    EXPECT_EQ(w.Physics().ColliderCount(), colliders);
    EXPECT_EQ(
        w.Physics().OverlapSphere({static_cast<float>(round), 4, 0}, 0.05f, kAllLayers, found), 1);
  }
  w.world.Scene().Destroy(*ball);
  w.Step(3);
  EXPECT_EQ(w.Physics().ColliderCount(), colliders - 1);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsTheyShould) {
  struct Case {
    ForceMode mode;
    float mass;
    Vec3 expected;  // velocity after one step, without gravity
  };
  const Vec3 push{0, 100, 0};
  const Case cases[] = {
      {ForceMode::Acceleration, 4, push * kStep},
      {ForceMode::Force, 4, push / 4.0f * kStep},
      {ForceMode::Impulse, 4, push / 4.0f},
      {ForceMode::VelocityChange, 4, push},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    body->isKinematic = true;
    body->useGravity = false;
    body->mass = c.mass;
    w.Step();
    ball->SetPosition({0, 5, 0});
    body->isKinematic = false;  // switched and pushed in the same frame, like a ragdoll
    body->AddForce(push, c.mode);
    w.Step();
    EXPECT_NEAR(body->Velocity().y, c.expected.y, 1e-3);
    EXPECT_GT(ball->Position().y, 5);
  }
  // Torque in the acceleration mode spins it, up to its limit.
  body->maxAngularVelocity = 50;
  body->AddTorque({0, 600, 0}, ForceMode::Acceleration);
  w.Step();
  EXPECT_NEAR(body->AngularVelocity().y, 10, 0.05f);
  body->AddTorque({0, 1e6f, 0}, ForceMode::Acceleration);
  w.Step();
  EXPECT_NEAR(glm::length(body->AngularVelocity()), 50, 0.5f);
  // A broken push is dropped rather than poisoning the body.
  body->AddForce({std::numeric_limits<float>::quiet_NaN(), 0, 0}, ForceMode::Impulse);
  w.Step();
  EXPECT_TRUE(std::isfinite(ball->Position().x));
}

TEST_F(RigidbodyTest, CollidersBelowRideOnTheNearestBody) {
  SceneObject& child = w.world.Scene().CreateObject("arm", ball);
  child.SetLocalPosition({1, 0, 0});
  auto& arm = child.AddComponent<SphereCollider>();
  EXPECT_EQ(arm.AttachedRigidbody(), body);
  EXPECT_EQ(w.world.Scene().Find("ground")->GetComponent<Collider>()->AttachedRigidbody(), nullptr);
  auto& own = child.AddComponent<Rigidbody>();
  EXPECT_EQ(arm.AttachedRigidbody(), &own);
  own.SetEnabled(false);
  EXPECT_EQ(arm.AttachedRigidbody(), body);
  // The arm widens the body: it lands resting on both spheres, level.
  w.Step(240);
  EXPECT_NEAR(ball->Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(child.Position().y, 0.5f, 0.1f);
}

// A dynamic body below another (a ragdoll's bones) keeps its own motion: its parent's pose
// written after it must not carry it off, whatever order the bodies came in.
TEST_F(RigidbodyTest, NestedDynamicBodiesEachFollowOnlyTheirOwnMotion) {
  SceneObject& crate = *ball;
  SceneObject& lid = w.world.Scene().CreateObject("lid", &crate);
  lid.SetLocalPosition({2, 0, 0});
  lid.AddComponent<SphereCollider>().radius = 0.5f;
  body->SetEnabled(false);  // the child's body enters the physics world first
  auto& lidBody = lid.AddComponent<Rigidbody>();
  body->SetEnabled(true);
  lidBody.SetVelocity({0, 0, 1});
  w.Step(30);
  const float fallen = 0.5f * 9.81f * 0.25f;
  EXPECT_NEAR(5 - crate.Position().y, fallen, 0.15f);
  EXPECT_NEAR(lid.Position().y, crate.Position().y, 1e-3f) << "both fall alike";
  EXPECT_NEAR(lid.Position().z, 0.5f, 0.05f);
  EXPECT_NEAR(lid.Position().x, 2, 1e-3f);
}

}  // namespace
}  // namespace sky::test
