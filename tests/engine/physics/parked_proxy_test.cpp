// Colliders, bodies and ragdolls keep their physics state while disabled and get it back when
// enabled again. What changed in between must take effect, and nothing Bullet still reads may be
// freed meanwhile: the sanitizer build turns any such slip into a failure here.
#include <gtest/gtest.h>

#include "art/procedural_model.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "support/physics_test_world.h"

namespace sky::test {
namespace {

TEST(ParkedProxies, ChangesMadeWhileDisabledTakeEffectWhenEnabledAgain) {
  PhysicsWorld w;
  SceneObject& o = w.Sphere("o", {0, 0, 0}, 0.5f, PhysicsWorld::kAlly);
  auto& sphere = *o.GetComponent<SphereCollider>();
  std::vector<Collider*> out;
  w.Step();
  sphere.SetEnabled(false);
  o.SetLayer(PhysicsWorld::kEnemy);
  sphere.radius = 2;
  sphere.SetEnabled(true);
  EXPECT_EQ(w.Physics().OverlapSphere({0, 0, 0}, 1, 1u << PhysicsWorld::kAlly, out), 0);
  EXPECT_EQ(w.Physics().OverlapSphere({2.5f, 0, 0}, 1, 1u << PhysicsWorld::kEnemy, out), 1);
  w.Step();
  EXPECT_EQ(w.Physics().OverlapSphere({2.5f, 0, 0}, 1, 1u << PhysicsWorld::kEnemy, out), 1);
}

// Shapes rebuilt, retired and freed while a dynamic body's compound may still point at them.
TEST(ParkedProxies, ShapesChangedUnderADynamicBodyNeverLeaveBulletAFreedOne) {
  PhysicsWorld w;
  w.Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject& o = w.world.Scene().CreateObject("o");
  o.SetPosition({0, 2, 0});
  auto& body = o.AddComponent<Rigidbody>();
  auto& own = o.AddComponent<SphereCollider>();
  own.radius = 0.5f;
  SceneObject& part = w.world.Scene().CreateObject("part", &o);
  auto& box = part.AddComponent<BoxCollider>();
  box.size = {1, 1, 1};
  w.Step(5);
  own.SetEnabled(false);
  own.radius = 0.8f;
  own.SetEnabled(true);
  box.SetEnabled(false);
  box.size = {2, 2, 2};
  box.isTrigger = true;
  box.SetEnabled(true);
  w.Step(2);
  body.SetEnabled(false);  // parked, its compound pointing at shapes that now change
  box.size = {0.5f, 0.5f, 0.5f};
  box.isTrigger = false;
  own.radius = 0.2f;
  o.SetLocalScale(Vec3(2));
  w.Step(2);
  body.SetEnabled(true);
  w.Step(60);
  EXPECT_NEAR(o.Position().y, 0.5f, 0.1f)
      << "the box below, half a unit at scale 2, stands on the ground";
  w.world.Scene().Destroy(part);
  w.Step(3);
  w.world.Scene().Destroy(o);
  w.Step(3);
}

TEST(ParkedProxies, RagdollsPooledMidCollapseAndWorldsGoneWithParkedProxies) {
  auto w = std::make_unique<PhysicsWorld>();
  Layers layers = w->Physics().Layers();
  layers.SetName(9, "Ragdoll");
  layers.SetCollision(9, 9, false);
  w->Physics().SetLayers(layers);
  w->Box("ground", {0, -0.5f, 0}, {40, 1, 40});
  SceneObject& figure = w->world.Scene().CreateObject("figure");
  figure.SetActive(false);
  figure.AddComponent<ProceduralModel>().ragdoll = true;
  figure.SetActive(true);
  Ragdoll& ragdoll = *figure.GetComponent<Ragdoll>();
  w->Step();
  ragdoll.Collapse({0, 0, 5});
  w->Step(5);
  Rigidbody* torso = ragdoll.bones[1].body.Get();
  torso->SetEnabled(false);  // a joint's body leaves mid-collapse
  w->Step(3);
  w->world.Scene().Destroy(ragdoll.bones.back().body->Object());
  w->Step(3);
  torso->SetEnabled(true);
  w->Step(3);
  figure.SetActive(false);  // back to its pool mid-collapse
  w->Step(2);
  ragdoll.Restore();
  figure.SetActive(true);
  w->Step(2);
  EXPECT_FALSE(ragdoll.IsDynamic());
  ragdoll.Collapse({0, 3, 0});
  w->Step(10);
  EXPECT_TRUE(ragdoll.IsDynamic());
  figure.SetActive(false);
  w.reset();  // parked colliders, bodies and joints go with the world
}

}  // namespace
}  // namespace sky::test
