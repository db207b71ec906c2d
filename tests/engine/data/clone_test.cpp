// Cloning a subtree: values copied, references into the subtree moved to the copies, the copy
// brought to life only once it is complete.
#include "engine/data/clone.h"

#include <gtest/gtest.h>

#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

class CloneTest : public testing::Test {
 protected:
  void SetUp() override {
    outside = &world.Scene().CreateObject("Outside");
    root = &world.Scene().CreateObject("Root");
    child = &world.Scene().CreateObject("Child", root);
    child->SetLocalPosition({1, 2, 3});
    child->SetLayer(4);
    health = &child->AddComponent<DataHealth>();
    health->hp = 5;
    spawner = &root->AddComponent<DataSpawner>();
    spawner->ammoPerPhase = 8;
    spawner->theme = DataTheme::Desert;
    spawner->target = child;
    spawner->health = health;
    spawner->points = {child, outside, root};
    spawner->waves = {{1, 0.5f, child}, {2, 1.0f, outside}};
    spawner->prefab = {"Root", root};
    idle = &world.Scene().CreateObject("Idle", root);
    idle->SetActive(false);
    idle->AddComponent<DataHealth>().SetEnabled(false);
  }

  World world;
  SceneObject* outside = nullptr;
  SceneObject* root = nullptr;
  SceneObject* child = nullptr;
  SceneObject* idle = nullptr;
  DataHealth* health = nullptr;
  DataSpawner* spawner = nullptr;
};

TEST_F(CloneTest, ReferencesInsideTheSubtreeMoveToTheCopiesAndOthersStay) {
  SceneObject& copy = world.Instantiate(*root);
  ASSERT_NE(&copy, root);
  SceneObject* copyChild = copy.Find("Child");
  ASSERT_TRUE(copyChild);
  ASSERT_NE(copyChild, child);
  EXPECT_EQ(copyChild->LocalPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(copyChild->Layer(), 4);
  EXPECT_EQ(copyChild->GetComponent<DataHealth>()->hp, 5);

  auto* s = copy.GetComponent<DataSpawner>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ammoPerPhase, 8);
  EXPECT_EQ(s->ammoAtCreate, 8);
  EXPECT_EQ(s->creations, 1);
  EXPECT_EQ(s->theme, DataTheme::Desert);
  EXPECT_EQ(s->target, copyChild);
  EXPECT_EQ(s->health.Get(), copyChild->GetComponent<DataHealth>());
  ASSERT_EQ(s->points.size(), 3u);
  EXPECT_EQ(s->points[0], copyChild);
  EXPECT_EQ(s->points[1], outside);
  EXPECT_EQ(s->points[2], &copy);
  EXPECT_EQ(s->waves[0].spawnPoint, copyChild);
  EXPECT_EQ(s->waves[1].spawnPoint, outside);
  // A template stays the template, even one that is the cloned object itself.
  EXPECT_EQ(s->prefab.Prototype(), root);

  // The original keeps its own references.
  EXPECT_EQ(spawner->target, child);
  EXPECT_EQ(spawner->points[2], root);

  SceneObject* copyIdle = copy.Find("Idle");
  ASSERT_TRUE(copyIdle);
  EXPECT_FALSE(copyIdle->ActiveSelf());
  EXPECT_FALSE(copyIdle->GetComponent<DataHealth>()->Enabled());
}

TEST_F(CloneTest, CopyPlacedInsideItsOriginalCopiesTheOriginalOnce) {
  const size_t before = world.Scene().ObjectCount();
  SceneObject& copy = world.Instantiate(*root, child);
  EXPECT_EQ(copy.Parent(), child);
  EXPECT_EQ(world.Scene().ObjectCount(), before + 3);
  EXPECT_EQ(copy.Find("Child")->ChildCount(), 0);
}

TEST_F(CloneTest, CloneOfAPrototypeIsALiveObjectUnderTheGivenParent) {
  SceneObject& prototype = world.Scene().CreateObject("Proto", &world.Scene().PrototypeRoot());
  auto& p = prototype.AddComponent<DataSpawner>();
  p.ammoPerPhase = 2;
  p.target = prototype;
  ASSERT_TRUE(prototype.IsPrototype());
  EXPECT_EQ(p.creations, 0);

  SceneObject& live = CloneObject(prototype, outside);
  EXPECT_EQ(live.Parent(), outside);
  EXPECT_FALSE(live.IsPrototype());
  EXPECT_TRUE(live.ActiveInHierarchy());
  auto* s = live.GetComponent<DataSpawner>();
  EXPECT_EQ(s->creations, 1);
  EXPECT_EQ(s->ammoAtCreate, 2);
  EXPECT_EQ(s->target, &live);

  SceneObject& rootCopy = CloneObject(prototype, nullptr);
  EXPECT_EQ(world.Scene().Find("Proto"), &rootCopy);
  EXPECT_TRUE(rootCopy.ActiveInHierarchy());
}

}  // namespace
}  // namespace sky::test
