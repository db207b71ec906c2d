// Transforms: world and local values, parenting, rotations and the normalisation rule.
#include <gtest/gtest.h>

#include "platform/scene/math.h"
#include "platform/engine/world.h"

namespace sky {
namespace {

// Checks positions, rotations and scales of scene objects, the vector functions behind them, and
// the weak handles that refer to objects. Expected values are worked out by hand and compared
// component by component within 1e-4, since rotations leave small rounding errors. Parenting is
// tested both with the world pose kept and with the local values kept. The handle tests show that
// a Ref reads as none after its object, or its whole world, is gone.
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
  // The offset from the parent is 5 along world +z, which is -x for a parent turned by 90 degrees.
  // Divided by the parent's scale of 2, that gives a local x of -2.5.
  kept.SetParent(&parent, true);
  ExpectNear(kept.Position(), {10, 0, 5}, "world pose kept");
  ExpectNear(kept.LossyScale(), Vec3(1), "world scale kept");
  ExpectNear(kept.LocalPosition(), {-2.5f, 0, 0}, "+z of the world is -x of the turned parent");

  SceneObject& moved = world.Scene().CreateObject("moved");
  moved.SetLocalPosition({0, 0, 1});
  // The local values stay and the world pose changes: (0, 0, 1) is scaled to 2, turned onto world
  // +x and added to the parent's 10, which gives 12.
  moved.SetParent(&parent, false);
  ExpectNear(moved.LocalPosition(), {0, 0, 1}, "local values kept");
  ExpectNear(moved.Position(), {12, 0, 0}, "moves with the parent");

  parent.SetPosition({0, 0, 0});
  ExpectNear(moved.Position(), {2, 0, 0}, "children follow later parent moves");
  ExpectNear(moved.Forward(), {1, 0, 0});
  // Detaching with the world pose kept turns (2, 0, 0) into the object's own local position and
  // makes it a root, so it is found by its bare name.
  moved.SetParent(nullptr, true);
  ExpectNear(moved.Position(), {2, 0, 0});
  EXPECT_EQ(world.Scene().Find("moved"), &moved);
  EXPECT_EQ(world.Scene().Find("parent/kept"), &kept);
}

// A positive turn about y takes forward to +x, and one about x tips it down. For (-30, 45, 10), x
// and z are cos 30 times sin or cos 45, which is 0.61237, and y is sin 30; the roll about z leaves
// forward alone.
TEST(TransformTest, RotationsAreLeftHandedWithForwardPlusZ) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  for (const Case& c :
       {Case{{0, 0, 0}, {0, 0, 1}}, Case{{0, 90, 0}, {1, 0, 0}}, Case{{0, -90, 0}, {-1, 0, 0}},
        Case{{90, 0, 0}, {0, -1, 0}}, Case{{-30, 45, 10}, {0.61237f, 0.5f, 0.61237f}}}) {
    ExpectNear(QuatFromEuler(c.euler) * kForward, c.forward);
    // Compares the resulting direction and not the angles, because different Euler angles can
    // describe the same rotation.
    const Quat round = QuatFromEuler(EulerFromQuat(QuatFromEuler(c.euler)));
    ExpectNear(round * kForward, c.forward, "euler round trip");
    ExpectNear(LookRotation(c.forward) * kForward, Normalized(c.forward), "look rotation");
  }
  ExpectNear(LookRotation({0, 0, 1}) * kUp, kUp);
  // Forward is parallel to up here, so the two cannot give a sideways axis, and the function needs
  // another way to choose one.
  ExpectNear(LookRotation({0, 1, 0}) * kForward, {0, 1, 0}, "straight up still works");
  // A zero vector gives no direction to look along; the result is exactly the identity rotation.
  EXPECT_EQ(LookRotation(Vec3(0)), Quat(1, 0, 0, 0));

  World world;
  SceneObject& o = world.Scene().CreateObject("o");
  o.SetPosition({1, 0, 1});
  // The target lies 5 units along -z, so the object makes a half turn about y and its right
  // becomes -x.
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

TEST(TransformTest, HandlesReadNoneOnceTheirTargetIsDestroyedAndNeverAliasANewOne) {
  World world;
  SceneObject& first = world.Scene().CreateObject("first");
  Ref<SceneObject> old = &first;
  world.Scene().Destroy(first);
  world.Step(1.0f / 60);
  EXPECT_FALSE(old);
  SceneObject& second = world.Scene().CreateObject("second");  // may reuse the freed slot
  EXPECT_FALSE(old);
  // Even if second sits where first used to be, the old handle must not start to refer to it.
  EXPECT_NE(old, Ref<SceneObject>(&second));
  Ref<SceneObject> none;
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(old, none) << "a destroyed target compares equal to none";
#ifndef NDEBUG
  // Reaching through it is a caller's bug that debug builds catch at once.
  EXPECT_DEATH((void)old->Name(), "the target is gone");
#endif
}

// The handle is tested after the world has been destroyed, so that test must not read memory that
// the world owned.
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
