// Sphere queries over a seeded crowd of small spheres (kept in the sphere grid) mixed with large
// spheres and boxes (kept in the query trees), checked against a plain walk over every object:
// the same hits in the same order, the order colliders became live, also after moves, disables,
// new layers, new sizes and trigger switches. Line casts and nearest searches, which walk the
// trees of the small spheres brought up to date only when asked, see the same world; colliders
// synced only on their object's word or a field of their own changed are seen by the next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/physics_test_world.h"

namespace sky::test {
namespace {

struct Lcg {
  uint32_t s = 12345;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s) / 4294967296.0f;
  }
  float In(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

class SphereGridTest : public testing::Test {
 protected:
  struct Body {
    SceneObject* object;
    uint64_t live;  // when it last became live: the order queries report
  };

  void SetUp() override {
    for (int i = 0; i < 300; ++i) {
      const int layer = 1 + i % 3;
      const float radius = i % 25 == 0 ? 2.5f : rng.In(0.1f, 0.9f);
      Add(w.Sphere("s" + std::to_string(i), Spot(), radius, layer, i % 7 == 0));
    }
    for (int i = 0; i < 6; ++i)
      Add(w.Box("b" + std::to_string(i), Spot(), {1, 2, 3}, 1 + i % 3, i % 2 == 0));
    w.Step();
  }

  Vec3 Spot() { return {rng.In(-12, 12), rng.In(-1, 1), rng.In(-12, 12)}; }
  void Add(SceneObject& o) { bodies.push_back({&o, next++}); }

  // What a sphere query must find: every live collider of the mask overlapping the sphere.
  std::vector<std::string> Expected(Vec3 c, float r, uint32_t mask, bool triggers) {
    std::vector<const Body*> hits;
    for (const Body& b : bodies) {
      const SceneObject& o = *b.object;
      if (!o.ActiveInHierarchy() || !(mask >> o.Layer() & 1u)) continue;
      const Collider& collider = *o.GetComponent<Collider>();
      if (!collider.IsLive() || (collider.isTrigger && !triggers)) continue;
      const Vec3 d = c - o.Position();
      const Vec3 scale = glm::abs(o.LossyScale());
      bool overlaps = false;
      if (const auto* s = dynamic_cast<const SphereCollider*>(&collider)) {
        overlaps = glm::length(d) <= r + s->radius * std::max({scale.x, scale.y, scale.z});
      } else {
        const Vec3 half = dynamic_cast<const BoxCollider&>(collider).size * scale * 0.5f;
        const Vec3 outside = glm::max(glm::abs(d) - half, Vec3(0));
        overlaps = glm::length(outside) <= r;
      }
      if (overlaps) hits.push_back(&b);
    }
    std::sort(hits.begin(), hits.end(),
              [](const Body* a, const Body* b) { return a->live < b->live; });
    std::vector<std::string> names;
    for (const Body* b : hits) names.push_back(b->object->Name());
    return names;
  }

  // Sphere queries at seeded points: all hits, the first accepted hit, and whether any.
  void ExpectQueriesAgree(const char* when) {
    SCOPED_TRACE(when);
    std::vector<Collider*> found;
    for (int q = 0; q < 150; ++q) {
      const Vec3 c{rng.In(-14, 14), rng.In(-1.5f, 1.5f), rng.In(-14, 14)};
      const float r = q % 10 == 0 ? rng.In(3, 9) : rng.In(0, 1.5f);
      const uint32_t mask = q % 4 == 0 ? kAllLayers : 1u << (1 + q % 3);
      const bool triggers = q % 3 != 0;
      SCOPED_TRACE(testing::Message() << "query " << q);
      const std::vector<std::string> expected = Expected(c, r, mask, triggers);
      w.Physics().OverlapSphere(c, r, mask, found, triggers);
      std::vector<std::string> names;
      for (const Collider* f : found) names.push_back(f->Name());
      ASSERT_EQ(names, expected);
      EXPECT_EQ(w.Physics().AnyOverlap(c, r, mask, triggers), !expected.empty());
      // The first hit, and the first whose name ends in an even digit: the query stops at the
      // first it is given that the caller takes.
      const Collider* first = w.Physics().FirstOverlap(c, r, mask, nullptr, nullptr, triggers);
      EXPECT_EQ(first ? first->Name() : "", expected.empty() ? "" : expected.front());
      auto even = [](const std::string& n) { return (n.back() - '0') % 2 == 0; };
      std::string wanted;
      for (const std::string& n : expected)
        if (even(n)) {
          wanted = n;
          break;
        }
      const Collider* taken = w.Physics().FirstOverlap(
          c, r, mask, [&](const Collider& candidate) { return even(candidate.Name()); }, triggers);
      EXPECT_EQ(taken ? taken->Name() : "", wanted);
    }
  }

  PhysicsWorld w;
  Lcg rng;
  std::vector<Body> bodies;
  uint64_t next = 0;
};

TEST_F(SphereGridTest, SphereQueriesMatchAWalkOverEveryCollider) {
  ExpectQueriesAgree("as placed");
  // Only what the next step brings counts: queries before it still see the old world.
  std::vector<Collider*> found;
  SceneObject& mover = *bodies[1].object;
  const Vec3 before = mover.Position();
  mover.SetPosition({40, 0, 40});
  EXPECT_EQ(w.Physics().FirstOverlap({40, 0, 40}, 0.5f, kAllLayers), nullptr);
  EXPECT_EQ(w.Physics().FirstOverlap(before, 0, 1u << mover.Layer())->Name(), mover.Name());
  w.Step();
  EXPECT_EQ(w.Physics().FirstOverlap({40, 0, 40}, 0.5f, kAllLayers)->Name(), mover.Name());
  ExpectQueriesAgree("one moved far");
}

TEST_F(SphereGridTest, ChangedCollidersAreSeenByTheNextStepsQueries) {
  struct Change {
    const char* what;
    void (*apply)(SceneObject&, Lcg&);
  };
  const Change changes[] = {
      {"moved",
       [](SceneObject& o, Lcg& r) {
         o.SetPosition({r.In(-12, 12), 0, r.In(-12, 12)});
       }},
      {"nudged within a cell",
       [](SceneObject& o, Lcg&) {
         o.Translate({0.05f, 0, -0.05f});
       }},
      {"new layer", [](SceneObject& o, Lcg&) { o.SetLayer(1 + (o.Layer() % 3)); }},
      {"grown past the grid's size and back",
       [](SceneObject& o, Lcg&) {
         if (auto* s = o.GetComponent<SphereCollider>()) s->radius = s->radius > 1 ? 0.4f : 1.6f;
       }},
      {"scaled",
       [](SceneObject& o, Lcg&) { o.SetLocalScale(Vec3(o.LocalScale().x > 1 ? 1 : 2.5f)); }},
      {"trigger switched",
       [](SceneObject& o, Lcg&) {
         Collider& c = *o.GetComponent<Collider>();
         c.isTrigger = !c.isTrigger;
       }},
      {"disabled", [](SceneObject& o, Lcg&) { o.GetComponent<Collider>()->SetEnabled(false); }},
  };
  for (const Change& change : changes) {
    for (size_t i = 0; i < bodies.size(); i += 3) change.apply(*bodies[i].object, rng);
    w.Step();
    ExpectQueriesAgree(change.what);
  }
  // Enabled again, they come last in the order.
  for (size_t i = 0; i < bodies.size(); i += 3) {
    bodies[i].object->GetComponent<Collider>()->SetEnabled(true);
    bodies[i].live = next++;
  }
  w.Step();
  ExpectQueriesAgree("enabled again");
  for (size_t i = 0; i < bodies.size(); i += 5) w.world.Scene().Destroy(*bodies[i].object);
  std::erase_if(bodies, [](const Body& b) { return b.object->IsDestroying(); });
  w.Step();
  ExpectQueriesAgree("some destroyed");
}

// Colliders sync only when their object tells of a change, or their own fields differ: a move of
// an ancestor, a second collider on the object, and fields written while standing still count.
TEST(SyncedColliders, MovesOfAncestorsAndWrittenFieldsReachTheNextQuery) {
  PhysicsWorld w;
  SceneObject& root = w.world.Scene().CreateObject("root");
  SceneObject& arm = w.world.Scene().CreateObject("arm", &root);
  arm.SetLocalPosition({1, 0, 0});
  SceneObject& hand = w.world.Scene().CreateObject("hand", &arm);
  hand.SetLocalPosition({1, 0, 0});
  auto& ball = hand.AddComponent<SphereCollider>();
  ball.radius = 0.25f;
  auto& block = hand.AddComponent<BoxCollider>();
  block.size = Vec3(0.2f);
  w.Step();
  std::vector<Collider*> found;
  auto at = [&](Vec3 p, float r = 0.05f) {
    return w.Physics().OverlapSphere(p, r, kAllLayers, found);
  };
  EXPECT_EQ(at({2, 0, 0}), 2);

  root.SetPosition({0, 0, 10});
  EXPECT_EQ(at({2, 0, 0}), 2) << "until the next step";
  w.Step();
  EXPECT_EQ(at({2, 0, 0}), 0);
  EXPECT_EQ(at({2, 0, 10}), 2);

  // Its position read (so no longer marked moved) before it moves again: still seen.
  arm.SetLocalPosition({0, 0, 0});
  EXPECT_EQ(hand.Position(), Vec3(1, 0, 10));
  arm.SetLocalPosition({0, 5, 0});
  w.Step();
  EXPECT_EQ(at({1, 5, 10}), 2);

  block.SetEnabled(false);  // the object's other collider still tells of moves
  root.SetPosition({0, 0, 0});
  w.Step();
  EXPECT_EQ(at({1, 5, 0}), 1);
  block.SetEnabled(true);

  ball.radius = 0.6f;  // standing still, only the field changes
  w.Step();
  EXPECT_EQ(at({1.5f, 5, 0}), 1);
  hand.SetLayer(PhysicsWorld::kEnemy);
  w.Step();
  EXPECT_EQ(w.Physics().OverlapSphere({1, 5, 0}, 0.05f, 1u << PhysicsWorld::kEnemy, found), 2);
  EXPECT_EQ(w.Physics().OverlapSphere({1, 5, 0}, 0.05f, 1u, found), 0);
}

TEST_F(SphereGridTest, LineCastsAndNearestSearchesSeeSmallSpheresWhereTheyAreNow) {
  SceneObject& small = *bodies[2].object;
  ASSERT_LE(small.GetComponent<SphereCollider>()->radius, 1);
  const uint32_t mask = 1u << small.Layer();
  for (const Vec3 at : {Vec3(30, 0, 30), Vec3(30, 0, -30), Vec3(-30, 5, 0)}) {
    small.SetPosition(at);
    w.Step();
    EXPECT_EQ(w.Physics().FindNearest(at + Vec3(0.5f, 0, 0), mask, 2)->Name(), small.Name());
    RaycastHit hit;
    ASSERT_TRUE(w.Physics().Linecast(at + Vec3(0, 0, -5), at + Vec3(0, 0, 5), hit, mask));
    EXPECT_EQ(hit.collider->Name(), small.Name());
  }
}

// Far out the grid's cells are clamped and floats grow coarse: a sphere is still found where it
// stands, touching or just reached, and not a cell away.
TEST(SphereGridFar, SpheresFarOutAreFoundWhereTheyStand) {
  struct Case {
    Vec3 at;
    float reach;  // from the sphere's centre along x, to a query of radius 0.25
    bool found;
  };
  const Case cases[] = {
      {{0.5f, 0, 0.5f}, 0.7f, true}, {{0.5f, 0, 0.5f}, 0.8f, false}, {{-1e6f, 0, 1e6f}, 0.7f, true},
      {{-1e6f, 0, 1e6f}, 2, false},  {{3e7f, 0, -3e7f}, 0, true},    {{3e7f, 0, -3e7f}, 8, false},
      {{-2e9f, 0, 2e9f}, 0, true},   {{1e30f, 0, -1e30f}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " +" << c.reach);
    PhysicsWorld w;
    w.Sphere("far", c.at, 0.5f, PhysicsWorld::kAlly);
    w.Sphere("near", {0, 0, 0}, 0.5f, PhysicsWorld::kAlly);
    w.Step();
    const Vec3 q = c.at + Vec3(c.reach, 0, 0);
    std::vector<Collider*> found;
    w.Physics().OverlapSphere(q, 0.25f, kAllLayers, found);
    const bool far = std::any_of(found.begin(), found.end(),
                                 [](const Collider* f) { return f->Name() == "far"; });
    EXPECT_EQ(far, c.found);
    const Collider* first = w.Physics().FirstOverlap(
        q, 0.25f, kAllLayers, [](const Collider& f) { return f.Name() == "far"; });
    EXPECT_EQ(first != nullptr, c.found);
  }
}

}  // namespace
}  // namespace sky::test
