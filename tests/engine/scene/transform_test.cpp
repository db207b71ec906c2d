// Transforms: world and local values, parenting, rotations and the normalisation rule.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/math.h"
#include "engine/world.h"

namespace sky {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(TransformTest, ParentingKeepsOrResetsTheWorldPose) {
  World world;
  SceneObject& parent = world.Scene().CreateObject("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale(Vec3(2));

  SceneObject& kept = world.Scene().CreateObject("kept");
  kept.SetPosition({10, 0, 5});
  kept.SetParent(&parent, true);
  ExpectNear(kept.Position(), {10, 0, 5}, "world pose kept");
  ExpectNear(kept.LossyScale(), Vec3(1), "world scale kept");
  ExpectNear(kept.LocalPosition(), {-2.5f, 0, 0}, "+z of the world is -x of the turned parent");

  SceneObject& moved = world.Scene().CreateObject("moved");
  moved.SetLocalPosition({0, 0, 1});
  moved.SetParent(&parent, false);
  ExpectNear(moved.LocalPosition(), {0, 0, 1}, "local values kept");
  ExpectNear(moved.Position(), {12, 0, 0}, "moves with the parent");

  parent.SetPosition({0, 0, 0});
  ExpectNear(moved.Position(), {2, 0, 0}, "children follow later parent moves");
  ExpectNear(moved.Forward(), {1, 0, 0});
  moved.SetParent(nullptr, true);
  ExpectNear(moved.Position(), {2, 0, 0});
  EXPECT_EQ(world.Scene().Find("moved"), &moved);
  EXPECT_EQ(world.Scene().Find("parent/kept"), &kept);
}

TEST(TransformTest, RotationsAreLeftHandedWithForwardPlusZ) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  for (const Case& c :
       {Case{{0, 0, 0}, {0, 0, 1}}, Case{{0, 90, 0}, {1, 0, 0}}, Case{{0, -90, 0}, {-1, 0, 0}},
        Case{{90, 0, 0}, {0, -1, 0}}, Case{{-30, 45, 10}, {0.61237f, 0.5f, 0.61237f}}}) {
    ExpectNear(QuatFromEuler(c.euler) * kForward, c.forward);
    const Quat round = QuatFromEuler(EulerFromQuat(QuatFromEuler(c.euler)));
    ExpectNear(round * kForward, c.forward, "euler round trip");
    ExpectNear(LookRotation(c.forward) * kForward, Normalized(c.forward), "look rotation");
  }
  ExpectNear(LookRotation({0, 0, 1}) * kUp, kUp);
  ExpectNear(LookRotation({0, 1, 0}) * kForward, {0, 1, 0}, "straight up still works");
  EXPECT_EQ(LookRotation(Vec3(0)), Quat(1, 0, 0, 0));

  World world;
  SceneObject& o = world.Scene().CreateObject("o");
  o.SetPosition({1, 0, 1});
  o.LookAt({1, 0, -4});
  ExpectNear(o.Forward(), {0, 0, -1});
  ExpectNear(o.Right(), {-1, 0, 0}, "turned around, right is world left");
}

TEST(TransformTest, ShortVectorsNormaliseToZero) {
  struct Case {
    Vec3 in, out;
  };
  for (const Case& c : {Case{{3, 0, 4}, {0.6f, 0, 0.8f}}, Case{{0.00001f, 0, 0}, {0, 0, 0}},
                        Case{{0.00002f, 0, 0}, {1, 0, 0}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
    ExpectNear(Normalized(c.in), c.out);
  }
}

TEST(TransformTest, SlerpTurnsTheDirectionAndBlendsTheLength) {
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Vec3 a, b;
    float t;
    Vec3 expected;
  };
  const Case cases[] = {
      {"quarter turn, halfway", {1, 0, 0}, {0, 0, 1}, 0.5f, {h, 0, h}},
      {"lengths blend on the arc", {1, 0, 0}, {0, 3, 0}, 0.5f, {2 * h, 2 * h, 0}},
      {"a third of the way", {2, 0, 0}, {0, 2, 0}, 1.0f / 3, {std::sqrt(3.0f), 1, 0}},
      {"ends", {1, 0, 0}, {0, 0, 4}, 1, {0, 0, 4}},
      {"start", {1, 0, 0}, {0, 0, 4}, 0, {1, 0, 0}},
      {"t past the end is clamped", {1, 0, 0}, {0, 0, 4}, 3, {0, 0, 4}},
      {"t before the start is clamped", {1, 0, 0}, {0, 0, 4}, -2, {1, 0, 0}},
      {"parallel: only the length moves", {0, 2, 0}, {0, 6, 0}, 0.25f, {0, 3, 0}},
      {"opposite, at the end", {0, 0, 1}, {0, 0, -1}, 1, {0, 0, -1}},
      {"zero start blends straight", {0, 0, 0}, {0, 4, 0}, 0.5f, {0, 2, 0}},
      {"zero end blends straight", {4, 0, 0}, {0, 0, 0}, 0.25f, {3, 0, 0}},
  };
  for (const Case& c : cases) ExpectNear(Slerp(c.a, c.b, c.t), c.expected, c.what);

  // Opposite vectors go round, not through zero: halfway is perpendicular and full length,
  // whichever way they point (straight up and down included).
  for (Vec3 a : {Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, -3, 0)}) {
    const Vec3 mid = Slerp(a, -a, 0.5f);
    EXPECT_NEAR(glm::length(mid), glm::length(a), 1e-4f);
    EXPECT_NEAR(glm::dot(mid, a), 0, 1e-4f);
    ExpectNear(Slerp(a, -a, 1), -a, "opposite end");
  }
  // Each step turns by its share of the angle, also for a nearly opposite pair.
  const Vec3 from{0, 0, 1}, to = Normalized(Vec3(0.001f, 0, -1));
  const float whole = std::acos(glm::dot(from, to));
  for (int step = 0; step <= 8; ++step) {
    const float t = static_cast<float>(step) / 8;
    const Vec3 v = Slerp(from, to, t);
    EXPECT_NEAR(glm::length(v), 1, 1e-4f);
    EXPECT_NEAR(std::acos(glm::clamp(glm::dot(from, v), -1.0f, 1.0f)), whole * t, 1e-3f);
  }
  const Vec3 nan = Slerp({1, 0, 0}, {0, 1, 0}, std::nanf(""));
  ExpectNear(nan, {1, 0, 0}, "a broken share counts as none");
}

TEST(TransformTest, HandlesReadNoneOnceTheirTargetIsDestroyedAndNeverAliasANewOne) {
  World world;
  SceneObject& first = world.Scene().CreateObject("first");
  Ref<SceneObject> old = &first;
  world.Scene().Destroy(first);
  world.Step(1.0f / 60);
  EXPECT_FALSE(old);
  SceneObject& second = world.Scene().CreateObject("second");  // may reuse the freed slot
  EXPECT_FALSE(old);
  EXPECT_NE(old, Ref<SceneObject>(&second));
  Ref<SceneObject> none;
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(old, none) << "a destroyed target compares equal to none";
#ifndef NDEBUG
  // Reaching through it is a caller's bug that debug builds catch at once.
  EXPECT_DEATH((void)old->Name(), "the target is gone");
#endif
}

TEST(TransformTest, HandlesOutliveTheirWorld) {
  Ref<SceneObject> survivor;
  {
    World world;
    survivor = &world.Scene().CreateObject("o");
    EXPECT_TRUE(survivor);
  }
  EXPECT_FALSE(survivor);
}

}  // namespace
}  // namespace sky
