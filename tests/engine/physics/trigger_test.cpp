// Trigger entries: once per entry on both objects, never again while the overlap lasts, again
// after leaving or after the collider was away; handlers may tear things down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "support/physics_test_world.h"

namespace sky::test {
namespace {

using Log = std::vector<std::string>;

TEST(TriggerEntries, OncePerEntryOnBothObjects) {
  struct Case {
    const char* what;
    void (*act)(SceneObject& mover, SceneObject& gate);  // between the first and second step
    bool reentry;  // whether coming back inside afterwards is a new entry
  };
  const Vec3 inside{0.5f, 0, 0}, outside{10, 0, 0};
  const Case cases[] = {
      {"stay inside", [](SceneObject&, SceneObject&) {}, false},
      {"move within",
       [](SceneObject& m, SceneObject&) {
         m.SetPosition({-0.5f, 0, 0});
       },
       false},
      {"leave",
       [](SceneObject& m, SceneObject&) {
         m.SetPosition({10, 0, 0});
       },
       true},
      {"deactivate the mover", [](SceneObject& m, SceneObject&) { m.SetActive(false); }, true},
      {"disable the mover's collider",
       [](SceneObject& m, SceneObject&) { m.GetComponent<Collider>()->SetEnabled(false); }, true},
      {"deactivate the trigger", [](SceneObject&, SceneObject& g) { g.SetActive(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld w;
    SceneObject& gate = w.Sphere("gate", {0, 0, 0}, 1, PhysicsWorld::kGate, true);
    SceneObject& mover = w.Sphere("mover", outside, 0.25f, PhysicsWorld::kAlly);
    w.Step();
    EXPECT_TRUE(w.log.empty());
    mover.SetPosition(inside);
    w.Step();
    EXPECT_EQ(w.log, (Log{"gate<-mover", "mover<-gate"}));
    w.log.clear();
    c.act(mover, gate);
    w.Step(3);
    EXPECT_TRUE(w.log.empty());
    // Whatever happened, coming back inside with everything live is a new entry.
    mover.SetActive(true);
    gate.SetActive(true);
    mover.GetComponent<Collider>()->SetEnabled(true);
    mover.SetPosition(inside);
    w.log.clear();
    w.Step(2);
    std::sort(w.log.begin(), w.log.end());
    EXPECT_EQ(w.log, (c.reentry ? Log{"gate<-mover", "mover<-gate"} : Log{}));
  }
}

TEST(TriggerEntries, FollowTheCollisionMatrixAndSkipTouchingColliders) {
  PhysicsWorld w;
  w.Sphere("gate", {0, 0, 0}, 1, PhysicsWorld::kGate, true);
  w.Sphere("lonely", {0.5f, 0, 0}, 0.5f, PhysicsWorld::kLonely);  // its layer touches nothing
  w.Sphere("a", {20, 0, 0}, 1);                                   // two plain colliders touching
  w.Sphere("b", {20.5f, 0, 0}, 1);
  w.Box("box", {-1.2f, 0, 0}, {1, 1, 1}, PhysicsWorld::kEnemy);  // a box reaching into the gate
  w.Sphere("far", {3, 0, 0}, 0.5f, PhysicsWorld::kEnemy);        // near, not touching
  w.Step();
  EXPECT_EQ(w.log, (Log{"gate<-box", "box<-gate"}));
}

// A sphere trigger enters where the sphere query says it overlaps, at a box's faces, edges and
// corners alike: an aim that casts the query ahead must meet what the flight will.
TEST(TriggerEntries, ASphereEntersExactlyWhereTheSphereQueryOverlaps) {
  const float r = 0.6f;
  const Vec3 half{0.5f, 0.5f, 0.15f};                    // a thin gate-like box at the origin
  const Vec3 corner = half + Vec3(r / std::sqrt(3.0f));  // r from the corner, along its diagonal
  const Vec3 edge = Vec3(half.x, half.y, 0) + Vec3(r / std::sqrt(2.0f), r / std::sqrt(2.0f), 0);
  struct Case {
    const char* where;
    Vec3 at;
    bool meets;
  } cases[] = {
      {"just inside the reach of a face", {0, 0, half.z + r - 0.002f}, true},
      {"just beyond the reach of a face", {0, 0, half.z + r + 0.002f}, false},
      {"just inside the reach of an edge", edge * 0.998f, true},
      {"just inside the reach of a corner", corner * 0.998f, true},
      {"just beyond the reach of a corner", corner * 1.002f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    PhysicsWorld w;
    w.Box("gate", {0, 0, 0}, half * 2.0f, PhysicsWorld::kGate, true);
    SceneObject& group = w.Sphere("group", {0, 20, 0}, r, PhysicsWorld::kAlly, true);
    w.Step();
    group.SetPosition(c.at);
    w.Step();
    std::vector<Collider*> found;
    EXPECT_EQ(w.Physics().OverlapSphere(c.at, r, 1u << PhysicsWorld::kGate, found) > 0, c.meets);
    std::sort(w.log.begin(), w.log.end());
    EXPECT_EQ(w.log, (c.meets ? Log{"gate<-group", "group<-gate"} : Log{}));
  }
}

TEST(TriggerEntries, SeveralEntriesInOneStepComeInTheOrderCollidersBecameLive) {
  PhysicsWorld w;
  SceneObject& c = w.Sphere("c", {10, 0, 0}, 0.2f);
  SceneObject& a = w.Sphere("a", {10, 0, 0}, 0.2f);
  w.Sphere("gate", {0, 0, 0}, 1, PhysicsWorld::kGate, true);
  w.Sphere("gate2", {0.1f, 0, 0}, 1, PhysicsWorld::kGate, true);  // triggers meet triggers too
  a.SetPosition({0.2f, 0, 0});
  c.SetPosition({-0.2f, 0, 0});
  w.Step();
  EXPECT_EQ(w.log, (Log{"c<-gate", "gate<-c", "c<-gate2", "gate2<-c", "a<-gate", "gate<-a",
                        "a<-gate2", "gate2<-a", "gate<-gate2", "gate2<-gate"}));
}

// Colliders on child objects: the object that carries their rigid body hears each other
// collider once, however many of its children take part, and only while none of them overlapped.
TEST(TriggerEntries, ReachTheObjectOfTheAttachedRigidbodyOncePerPair) {
  PhysicsWorld w;
  SceneObject& group = w.world.Scene().CreateObject("group");
  group.SetLayer(PhysicsWorld::kAlly);
  group.AddComponent<Rigidbody>().isKinematic = true;
  group.AddComponent<EntryLog>().log = &w.log;
  auto child = [&](const char* name, Vec3 at, SceneObject& parent) -> SceneObject& {
    SceneObject& o = w.world.Scene().CreateObject(name, &parent);
    o.SetLayer(PhysicsWorld::kAlly);
    o.SetLocalPosition(at);
    auto& c = o.AddComponent<SphereCollider>();
    c.radius = 0.5f;
    c.isTrigger = true;
    o.AddComponent<EntryLog>().log = &w.log;
    return o;
  };
  SceneObject& cradle = w.world.Scene().CreateObject("cradle", &group);
  child("a", {0, 0, 0}, cradle);  // two levels down: the nearest body above still hears
  SceneObject& b = child("b", {0.6f, 0, 0}, group);
  // A gate on a body of its own, its collider on a child as well.
  SceneObject& gate = w.world.Scene().CreateObject("gate");
  gate.SetPosition({10, 0, 0});
  gate.AddComponent<Rigidbody>().isKinematic = true;
  gate.AddComponent<EntryLog>().log = &w.log;
  SceneObject& panel = w.world.Scene().CreateObject("panel", &gate);
  panel.SetLayer(PhysicsWorld::kGate);
  panel.AddComponent<BoxCollider>().size = {0.2f, 4, 4};
  panel.AddComponent<EntryLog>().log = &w.log;
  w.Step();
  ASSERT_TRUE(w.log.empty());

  gate.SetPosition({0.3f, 0, 0});  // both children reach into the panel
  w.Step();
  std::sort(w.log.begin(), w.log.end());
  EXPECT_EQ(w.log, (Log{"a<-panel", "b<-panel", "gate<-a", "gate<-b", "group<-panel", "panel<-a",
                        "panel<-b"}));
  w.log.clear();
  w.Step(3);
  EXPECT_TRUE(w.log.empty()) << "no repeat while it lasts";

  // One child leaves and comes back while the other stays: the child hears it, the group not.
  b.SetLocalPosition({5, 0, 0});
  w.Step();
  b.SetLocalPosition({0.6f, 0, 0});
  w.Step();
  std::sort(w.log.begin(), w.log.end());
  EXPECT_EQ(w.log, (Log{"b<-panel", "gate<-b", "panel<-b"}));
  w.log.clear();

  // All of them out, then back in: a new entry for the group again.
  gate.SetPosition({10, 0, 0});
  w.Step();
  gate.SetPosition({0.3f, 0, 0});
  w.Step();
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "group<-panel"), 1);
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "gate<-a"), 1);
  w.log.clear();

  // A collider on the body's own object is heard there once, not twice.
  w.log.clear();
  SceneObject& solo = w.world.Scene().CreateObject("solo");
  solo.SetLayer(PhysicsWorld::kAlly);
  solo.SetPosition({0.3f, 1.5f, 0});
  solo.AddComponent<Rigidbody>().isKinematic = true;
  auto& own = solo.AddComponent<SphereCollider>();
  own.radius = 0.5f;
  own.isTrigger = true;
  solo.AddComponent<EntryLog>().log = &w.log;
  w.Step();
  std::sort(w.log.begin(), w.log.end());
  EXPECT_EQ(w.log, (Log{"gate<-solo", "panel<-solo", "solo<-panel"}));
}

// Handlers that tear down the other side, or their own, while entries are being told.
class Breaker : public Component {
 public:
  enum class Action { DestroyOther, DeactivateOther, DeactivateSelf, DestroyColliderOwner };
  Action action = Action::DestroyOther;
  static inline int heard = 0;
  void OnTriggerEnter(Collider& other) override {
    ++heard;
    switch (action) {
      case Action::DestroyOther:
        Destroy(other.Object());
        break;
      case Action::DeactivateOther:
        other.Object().SetActive(false);
        break;
      case Action::DeactivateSelf:
        Object().SetActive(false);
        break;
      case Action::DestroyColliderOwner:
        Destroy(other.Object());
        Destroy(Object());
        break;
    }
  }
};

// Hides its object as soon as it hears an entry, as a figure leaving play would.
class HideOnEntry : public Component {
 public:
  void OnTriggerEnter(Collider&) override { Object().SetActive(false); }
};

// A body's object hears a trigger once, whether one of the colliders that met it sits on the
// object itself and another below it, or the one that found it leaves play at once.
TEST(TriggerEntries, ABodyHearsATriggerOnceWhateverItsCollidersDo) {
  for (const bool ownCollider : {true, false}) {
    SCOPED_TRACE(ownCollider ? "own and child collider" : "the finder hides itself");
    PhysicsWorld w;
    w.Sphere("gate", {0, 0, 0}, 2, PhysicsWorld::kGate, true);
    SceneObject& body = w.world.Scene().CreateObject("body");
    body.SetLayer(PhysicsWorld::kAlly);
    body.SetPosition({10, 0, 0});
    body.AddComponent<Rigidbody>().isKinematic = true;
    body.AddComponent<EntryLog>().log = &w.log;
    if (ownCollider) body.AddComponent<SphereCollider>().radius = 0.3f;
    for (int i = 0; i < (ownCollider ? 1 : 2); ++i) {
      SceneObject& part = w.world.Scene().CreateObject("part" + std::to_string(i), &body);
      part.SetLayer(PhysicsWorld::kAlly);
      part.SetLocalPosition({0.5f * static_cast<float>(i + 1), 0, 0});
      part.AddComponent<SphereCollider>().radius = 0.3f;
      if (!ownCollider && i == 0) part.AddComponent<HideOnEntry>();
    }
    w.Step();
    body.SetPosition({0, 0, 0});
    w.Step(3);
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "body<-gate"), 1);
  }
}

TEST(TriggerEntries, HandlersMayDestroyOrDeactivateEitherSide) {
  struct Case {
    Breaker::Action action;
    Log expected;  // what the three victims' logs show
    int trapHears;
    size_t objectsLeft;
    int collidersLeft;
  };
  const Case cases[] = {
      // Destruction waits for the end of the frame: the victims still hear their entry.
      {Breaker::Action::DestroyOther, {"v0<-trap", "v1<-trap", "v2<-trap"}, 3, 1, 1},
      // A deactivated victim is out of play at once and hears nothing more.
      {Breaker::Action::DeactivateOther, {}, 3, 4, 1},
      // The trap leaves play after its first entry; the rest are not told.
      {Breaker::Action::DeactivateSelf, {}, 1, 4, 3},
      {Breaker::Action::DestroyColliderOwner, {"v0<-trap", "v1<-trap", "v2<-trap"}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    PhysicsWorld w;
    SceneObject& trap = w.Sphere("trap", {0, 0, 0}, 2, PhysicsWorld::kGate, true);
    trap.GetComponent<EntryLog>()->log = nullptr;
    trap.AddComponent<Breaker>().action = c.action;
    Breaker::heard = 0;
    for (int i = 0; i < 3; ++i) w.Sphere("v" + std::to_string(i), {0.1f * i, 0, 0}, 0.5f);
    w.Step(3);
    EXPECT_EQ(w.log, c.expected);
    EXPECT_EQ(Breaker::heard, c.trapHears);
    EXPECT_EQ(w.world.Scene().ObjectCount(), c.objectsLeft);
    EXPECT_EQ(w.Physics().ColliderCount(), c.collidersLeft);
  }
}

}  // namespace
}  // namespace sky::test
