#include "engine/physics/physics.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

#include "engine/physics/body_proxy.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_proxy.h"
#include "engine/physics/joint_proxy.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_grid.h"
#include "engine/scene/live_list.h"
#include "engine/scene/scene_object.h"

namespace sky {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::JointProxy;
using detail::kBodyTag;
using detail::kColliderTag;
using detail::RagdollProxy;
using detail::SphereGrid;

// Every live collider is a leaf in the query tree of its layer; queries and trigger tests walk
// only the trees of the layers they ask for. Small spheres have trees of their own and are also
// in their layer's sphere grid, which sphere queries use instead: a crowd's strikes there find
// their first hit without gathering everyone around. Bullet's own world holds just the dynamic
// bodies and the fixed colliders near them (added as bodies come close, dropped a while after they
// leave), so crowds of figures walking through each other cost Bullet's broadphase nothing.

namespace {

// Fixed colliders a body has not come near for this many steps leave Bullet's world.
constexpr int kNearFieldSteps = 30;
// Leaves of moving colliders are this much larger, so small moves need no tree update.
constexpr btScalar kTreeMargin = 0.25f;
// Below this a dimension would give Bullet a degenerate shape.
constexpr float kMinDimension = 1e-4f;
// Bullet keeps contact points a little past touching; only these count as overlapping.
constexpr btScalar kTouching = 0;

btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

float Fraction(float value) {
  return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0;
}

float Dimension(float value) {
  return std::isfinite(value) ? std::max(std::abs(value), kMinDimension) : kMinDimension;
}

bool InMask(uint32_t mask, int layer) {
  return layer >= 0 && layer < Layers::kCount && (mask >> layer & 1u);
}

int LayerGroup(int layer) {
  return layer >= 0 && layer < Layers::kCount ? static_cast<int>(1u << layer) : 0;
}

ColliderProxy* AsCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderTag ? static_cast<ColliderProxy*>(o->getUserPointer())
                                           : nullptr;
}

// Which broadphase pairs Bullet works on: dynamic bodies with each other and with fixed
// colliders (on no body or on a kinematic one) of layers they touch. Colliders riding on a
// dynamic body leave the touching to it. Triggers never enter Bullet's world: FindEntries tests
// them against the query trees.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const ColliderProxy* ca = AsCollider(a);
    const ColliderProxy* cb = AsCollider(b);
    if (ca && cb) {
      if (!ca->trigger && !cb->trigger) return false;
      if (ca->object == cb->object) return false;
      return !ca->body || ca->body != cb->body;
    }
    if (!ca && !cb) return true;
    const ColliderProxy* c = ca ? ca : cb;
    return !c->trigger && !(c->body && c->body->dynamic);
  }
};

// Query-tree leaves a box overlaps or a segment passes, into a reused list.
struct LeafCollector final : btDbvt::ICollide {
  explicit LeafCollector(std::vector<ColliderProxy*>& out) : out(out) {}
  std::vector<ColliderProxy*>& out;
  void Process(const btDbvtNode* leaf) override {
    out.push_back(static_cast<ColliderProxy*>(leaf->data));
  }
};

// Ray hits on one collider at a time: every hit is kept; the caller picks.
struct RayCollector final : btCollisionWorld::RayResultCallback {
  struct Hit {
    ColliderProxy* proxy;
    btScalar fraction;
    btVector3 normal;
  };
  std::vector<Hit>* hits = nullptr;

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    ColliderProxy* p = AsCollider(r.m_collisionObject);
    const btVector3 normal =
        normalInWorld ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits->push_back({p, r.m_hitFraction, normal});
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

// Whether two shapes really overlap, through Bullet's narrow phase.
struct TouchTest final : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= kTouching) touching = true;
    return 0;
  }
};

}  // namespace

// Every proxy of one kind. All are owned here, each keeping its slot; the live ones (their owner
// enabled) are also in a LiveList, which the step walks. A disabled owner's proxy stays owned
// but leaves the list, parked: enabled again (a pooled object lent again), the owner gets it back
// whole, Bullet objects, shapes and lists, so a warm pool lends without allocating.
template <class Proxy>
class ProxyStore {
 public:
  explicit ProxyStore(size_t capacity) : live_(capacity) { owned_.reserve(capacity); }

  std::span<Proxy* const> Live() const { return live_.Items(); }

  // The owner's parked proxy, or a new one, made live.
  Proxy& Unpark(Proxy*& parked) {
    Proxy* p = std::exchange(parked, nullptr);
    if (!p) {
      owned_.push_back(std::make_unique<Proxy>());
      p = owned_.back().get();
      p->slot = owned_.size() - 1;
    }
    live_.Add(p, p->liveIndex);
    return *p;
  }
  void Park(Proxy& p, Proxy*& parked) {
    live_.Remove(p.liveIndex);
    parked = &p;
  }
  // The owner is destroyed: its parked proxy goes for good.
  void Free(Proxy*& parked) {
    Proxy* p = std::exchange(parked, nullptr);
    if (!p) return;
    const size_t slot = p->slot;
    if (slot + 1 != owned_.size()) {
      owned_[slot] = std::move(owned_.back());
      owned_[slot]->slot = slot;
    }
    owned_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<Proxy>> owned_;
  LiveList<Proxy> live_;
};

// Bullet's default pools (4096 contact manifolds and 4096 algorithms, about 5 MB) are written in
// full when a world starts; play keeps far fewer at once, and past a pool Bullet uses the heap.
inline btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct Physics::Impl final : ObjectWatcher {
  btDefaultCollisionConfiguration configuration{PoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
  sky::Layers layers;
  Vec3 gravity{0, -9.81f, 0};

  ProxyStore<ColliderProxy> colliders{1024};
  ProxyStore<BodyProxy> bodies{256};
  ProxyStore<RagdollProxy> ragdolls{64};
  // Dynamic bodies by depth in the scene tree, parents first, for writing poses back.
  std::vector<std::pair<int, BodyProxy*>> writeOrder;
  // Shapes replaced or removed while a body's compound may still point at them; freed once the
  // bodies have rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  uint32_t nextSerial = 1;

  // Trigger pairs overlapping at the last step, as sorted (lower serial, higher serial) keys.
  struct Pair {
    uint64_t key;
    ColliderProxy* a;
    ColliderProxy* b;
  };
  std::vector<uint64_t> overlapping;
  std::vector<uint64_t> overlappingNext;
  std::vector<Pair> touching;
  // The same for a collider's rigid body seen from another collider: (body serial, collider
  // serial) keys, so a body hears an entry once however many of its colliders take part.
  std::vector<uint64_t> bodyOverlapping;
  std::vector<uint64_t> bodyOverlappingNext;
  std::vector<char> bodyFresh;  // per bodyOverlappingNext key: new this step, not yet told
  // Who hears an entry: `self`'s object, or when `viaBody`, the object of `body`.
  struct Entry {
    Ref<Collider> self;
    Ref<Collider> other;
    Ref<Rigidbody> body;
    bool viaBody = false;
  };
  std::vector<Entry> entries;
  std::vector<Ref<Component>> listeners;

  // Query scratch, reused so queries allocate nothing once warm.
  btNodeStack stack;
  static constexpr size_t kScratchReserve = 1024;
  std::vector<ColliderProxy*> candidates;
  std::vector<ColliderProxy*> triggerCandidates;
  std::vector<std::pair<uint32_t, Collider*>> found;
  struct HeapEntry {
    float distance;  // squared
    const btDbvtNode* node;
  };
  std::vector<HeapEntry> heap;
  btDbvt trees[Layers::kCount];
  btDbvt griddedTrees[Layers::kCount];
  SphereGrid grids[Layers::kCount];
  // A sphere query's cell lists, each walked in serial order, and its hits from the trees.
  struct Run {
    const SphereGrid::Item* at;
    const SphereGrid::Item* end;
  };
  std::vector<Run> runs;
  std::vector<ColliderProxy*> treeHits;
  // Gridded spheres whose leaves wait for the next query that walks their trees (null: gone).
  std::vector<ColliderProxy*> treeQueue;
  size_t treeQueueHoles = 0;
  // A query walked the trees of gridded spheres since the last step: the step keeps them tidy.
  bool griddedWalked = false;
  // Fixed colliders currently in Bullet's world for dynamic bodies to land on.
  std::vector<ColliderProxy*> nearField;
  int64_t step = 0;
  std::vector<RayCollector::Hit> rayHits;
  std::vector<Collider*> scratchColliders;
  std::vector<ColliderProxy*> scratchRiders;

  Impl() {
    // Query scratch grows to its high-water mark; starting it roomy keeps play frames from
    // allocating the first time a crowd or a trigger meets more colliders than before.
    for (std::vector<ColliderProxy*>* scratch : {&candidates, &triggerCandidates, &nearField})
      scratch->reserve(kScratchReserve);
    for (std::vector<uint64_t>* keys :
         {&overlapping, &overlappingNext, &bodyOverlapping, &bodyOverlappingNext})
      keys->reserve(kScratchReserve);
    found.reserve(kScratchReserve);
    runs.reserve(64);
    treeHits.reserve(kScratchReserve);

    bodyFresh.reserve(kScratchReserve);
    listeners.reserve(64);
    touching.reserve(kScratchReserve);
    entries.reserve(kScratchReserve);
    world.setGravity(ToBt(gravity));
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
  }

  ~Impl() {
    for (ColliderProxy* c : colliders.Live()) c->object->SetWatcher(nullptr, nullptr);
    for (RagdollProxy* r : ragdolls.Live())
      for (auto& j : r->joints) DropJoint(*j);
    for (BodyProxy* b : bodies.Live())
      if (b->dynamic) world.removeRigidBody(b->bullet.get());
    for (ColliderProxy* c : colliders.Live())
      if (c->bullet.getBroadphaseHandle()) world.removeCollisionObject(&c->bullet);
  }

  // ---- colliders -------------------------------------------------------------------------

  static bool InBullet(const ColliderProxy& p) { return p.inBullet; }

  void AddToWorld(ColliderProxy& p) {
    p.bullet.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Sleeping, so Bullet does not refresh its box each step: sync does when it moves.
    p.bullet.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&p.bullet, LayerGroup(p.layer),
                             static_cast<int>(layers.CollisionMask(p.layer)));
    p.inBullet = true;
  }

  void LeaveNearField(ColliderProxy& p) {
    if (!InBullet(p)) return;
    world.removeCollisionObject(&p.bullet);
    p.inBullet = false;
    std::erase(nearField, &p);
  }

  // A body's compound may point at the shape until the body rebuilds, even one the collider
  // has left since; freed after the next step's rebuilds.
  void Retire(ColliderProxy& p) {
    if (p.shape) retired.push_back(std::move(p.shape));
  }

  // Brings the Bullet object to the collider's current pose, shape, layer and kind.
  void Sync(ColliderProxy& p, bool force) {
    const Mat4& m = p.object->WorldMatrix();
    const Collider::Shape shape = p.collider->GetShape();
    const int layer = p.object->Layer();
    const bool trigger = p.collider->isTrigger;
    const bool moved = std::memcmp(&m, &p.matrix, sizeof(Mat4)) != 0;
    const bool reshaped = !(shape == p.built);
    const bool refiltered = layer != p.layer || trigger != p.trigger;
    if (!force && !moved && !reshaped && !refiltered) return;

    const Vec3 s = glm::abs(p.object->LossyScale());
    bool rebuilt = false;
    switch (shape.kind) {
      case Collider::Shape::Kind::Sphere: {
        const float r = Dimension(shape.radius * std::max({s.x, s.y, s.z}));
        if (p.shape && p.built.kind == shape.kind && p.radius == r) break;
        Retire(p);
        p.shape = std::make_unique<btSphereShape>(r);
        p.radius = r;
        rebuilt = true;
        break;
      }
      case Collider::Shape::Kind::Box: {
        const btVector3 h(Dimension(shape.size.x * s.x) / 2, Dimension(shape.size.y * s.y) / 2,
                          Dimension(shape.size.z * s.z) / 2);
        if (p.shape && p.built.kind == shape.kind && p.halfExtents == h) break;
        Retire(p);
        p.shape = std::make_unique<btBoxShape>(h);
        p.halfExtents = h;
        rebuilt = true;
        break;
      }
      case Collider::Shape::Kind::Capsule: {
        const float r = Dimension(shape.radius * std::max(s.x, s.z));
        const float half = std::max(0.0f, Dimension(shape.height * s.y) / 2 - r);
        if (p.shape && p.built.kind == shape.kind && p.radius == r && p.halfSegment == half) break;
        Retire(p);
        p.shape = std::make_unique<btCapsuleShape>(r, 2 * half);
        p.radius = r;
        p.halfSegment = half;
        rebuilt = true;
        break;
      }
    }
    if (rebuilt) p.bullet.setCollisionShape(p.shape.get());
    p.built = shape;
    p.matrix = m;
    const Vec3 origin = Vec3(m * Vec4(shape.center, 1));
    const btTransform pose(ToBt(p.object->Rotation()), ToBt(origin));
    // Out of Bullet's world nothing of Bullet's watches its revision, so only the pose is written.
    if (InBullet(p))
      p.bullet.setWorldTransform(pose);
    else
      p.bullet.getWorldTransform() = pose;

    if (p.body && (rebuilt || trigger != p.trigger)) p.body->shapeDirty = true;
    p.layer = layer;
    p.trigger = trigger;
    if (InBullet(p)) {
      if (refiltered || rebuilt) {
        // A new layer, kind or shape changes its pairs: the next near-field pass re-adds it.
        LeaveNearField(p);
      } else {
        world.updateSingleAabb(&p.bullet);
      }
    }
    if (p.collider->proxy_ == &p) UpdateTree(p);
  }

  btDbvt& Tree(int layer, bool gridded) { return gridded ? griddedTrees[layer] : trees[layer]; }

  // Keeps a small sphere in the grid cell of where it is now, and anything else out.
  void UpdateGrid(ColliderProxy& p, bool gridded) {
    const uint64_t key = gridded ? SphereGrid::KeyOf(p.bullet.getWorldTransform().getOrigin()) : 0;
    if (p.gridLayer >= 0 && (!gridded || p.gridLayer != p.layer || p.gridKey != key)) {
      grids[p.gridLayer].Remove(p);
      p.gridLayer = -1;
    }
    if (!gridded) return;
    if (p.gridLayer < 0) {
      grids[p.layer].Insert(p, key);
      p.gridLayer = p.layer;
    } else {
      grids[p.layer].Refresh(p);
    }
  }

  // A gridded sphere's leaf follows only when a query walks the trees of gridded spheres: a
  // crowd that only strikes through sphere queries keeps no tree up to date.
  void UpdateTree(ColliderProxy& p) {
    const bool gridded = p.layer >= 0 && p.layer < Layers::kCount && SphereGrid::Holds(p);
    UpdateGrid(p, gridded);
    if (!gridded) {
      Unqueue(p);
      PlaceLeaf(p, false);
      return;
    }
    if (p.leaf && !p.treeGridded) {
      trees[p.treeLayer].remove(p.leaf);
      p.leaf = nullptr;
    }
    if (p.queued < 0) {
      p.queued = static_cast<int>(treeQueue.size());
      treeQueue.push_back(&p);
    }
  }

  void Unqueue(ColliderProxy& p) {
    if (p.queued < 0) return;
    treeQueue[static_cast<size_t>(p.queued)] = nullptr;
    p.queued = -1;
    // Holes are squeezed out now and then, keeping the queue's order, so it stays near its size.
    if (++treeQueueHoles * 2 <= treeQueue.size() + 64) return;
    std::erase(treeQueue, nullptr);
    for (size_t i = 0; i < treeQueue.size(); ++i) treeQueue[i]->queued = static_cast<int>(i);
    treeQueueHoles = 0;
  }

  // Brings the queued leaves of gridded spheres up to date, in the order they changed, for a
  // query that walks their trees.
  void FlushTrees() {
    griddedWalked = true;
    FlushQueue();
  }
  void FlushQueue() {
    for (ColliderProxy* p : treeQueue)
      if (p) {
        p->queued = -1;
        PlaceLeaf(*p, true);
      }
    treeQueue.clear();
    treeQueueHoles = 0;
  }

  void PlaceLeaf(ColliderProxy& p, bool gridded) {
    if (p.leaf && (p.treeLayer != p.layer || p.treeGridded != gridded)) {
      Tree(p.treeLayer, p.treeGridded).remove(p.leaf);
      p.leaf = nullptr;
    }
    if (p.layer < 0 || p.layer >= Layers::kCount) return;
    btVector3 lo, hi;
    p.shape->getAabb(p.bullet.getWorldTransform(), lo, hi);
    btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    if (p.leaf) {
      Tree(p.treeLayer, p.treeGridded).update(p.leaf, box, kTreeMargin);
      return;
    }
    // Tight until it first moves: colliders that never move keep exact boxes.
    p.leaf = Tree(p.layer, gridded).insert(box, &p);
    p.treeLayer = p.layer;
    p.treeGridded = gridded;
  }

  void RemoveFromTree(ColliderProxy& p) {
    UpdateGrid(p, false);
    Unqueue(p);
    if (!p.leaf) return;
    Tree(p.treeLayer, p.treeGridded).remove(p.leaf);
    p.leaf = nullptr;
  }

  // ---- what to sync ------------------------------------------------------------------------

  void OnObjectChanged(SceneObject& o) override {
    for (auto* p = static_cast<ColliderProxy*>(o.WatchTag()); p; p = p->nextOnObject)
      p->changed = true;
  }

  // The object tells of its moves and layer changes while it has a live collider.
  void Watch(ColliderProxy& p) {
    p.nextOnObject = static_cast<ColliderProxy*>(p.object->WatchTag());
    p.object->SetWatcher(this, &p);
  }
  void Unwatch(ColliderProxy& p) {
    auto* head = static_cast<ColliderProxy*>(p.object->WatchTag());
    if (head == &p) {
      head = p.nextOnObject;
    } else {
      for (ColliderProxy* q = head; q; q = q->nextOnObject)
        if (q->nextOnObject == &p) {
          q->nextOnObject = p.nextOnObject;
          break;
        }
    }
    p.nextOnObject = nullptr;
    p.object->SetWatcher(head ? this : nullptr, head);
  }

  // Brings every collider up to date, in the live list's order: those whose objects told of a
  // move or a new layer in full, the others only when their shape or kind was written since
  // (plain fields, so they are compared), which spares a crowd standing still all the rest.
  void SyncAll() {
    const std::span<ColliderProxy* const> live = colliders.Live();
    for (size_t i = 0; i < live.size(); ++i) {
      // A crowd's colliders, objects and proxies lie apart: fetching a few ahead hides the wait.
      if (i + 8 < live.size()) __builtin_prefetch(live[i + 8]);
      if (i + 4 < live.size()) {
        __builtin_prefetch(live[i + 4]->collider);
        __builtin_prefetch(live[i + 4]->object);
      }
      ColliderProxy* p = live[i];
      if (p->changed) {
        p->changed = false;
        Sync(*p, false);
      } else if (p->collider->isTrigger != p->trigger || !(p->collider->GetShape() == p->built)) {
        Sync(*p, false);
      }
    }
  }

  void Attach(ColliderProxy& p, BodyProxy* body) {
    if (p.body == body) return;
    if (p.body) {
      std::erase(p.body->colliders, &p);
      p.body->shapeDirty = true;
    }
    p.body = body;
    if (body) {
      body->colliders.push_back(&p);
      body->shapeDirty = true;
    }
    // Whether it pairs with dynamic bodies depends on the body it is on.
    LeaveNearField(p);
  }

  static BodyProxy* BodyOf(const Collider& c) {
    Rigidbody* rb = c.AttachedRigidbody();
    return rb ? rb->proxy_ : nullptr;
  }

  // ---- bodies ----------------------------------------------------------------------------

  btTransform PoseOf(const SceneObject& o) const {
    return btTransform(ToBt(o.Rotation()), ToBt(o.Position()));
  }

  void RebuildShape(BodyProxy& b) {
    b.shapeDirty = false;
    // A fresh compound: emptying the old one would ask its children, some maybe gone, for boxes.
    b.compound = std::make_unique<btCompoundShape>(false);
    const btTransform inverse = PoseOf(*b.object).inverse();
    for (ColliderProxy* c : b.colliders)
      if (!c->trigger)
        b.compound->addChildShape(inverse * c->bullet.getWorldTransform(), c->shape.get());
    b.solid = b.compound->getNumChildShapes() > 0;
    if (!b.bullet) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.empty);
      b.bullet = std::make_unique<btRigidBody>(info);
      b.bullet->setUserIndex(kBodyTag);
      b.bullet->setUserPointer(&b);
    }
    btCollisionShape* shape = b.solid ? static_cast<btCollisionShape*>(b.compound.get()) : &b.empty;
    b.bullet->setCollisionShape(shape);
    int flags = b.bullet->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!b.solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.bullet->setCollisionFlags(flags);
    ApplyMass(b);
  }

  void ApplyMass(BodyProxy& b) {
    b.mass = b.rigidbody->mass;
    const float mass = std::isfinite(b.rigidbody->mass) ? std::max(b.rigidbody->mass, 1e-7f) : 1;
    btVector3 inertia(0, 0, 0);
    if (b.solid) {
      b.compound->calculateLocalInertia(mass, inertia);
    } else {
      // No shape to take it from: that of a ball half a unit across.
      const btScalar i = 0.4f * mass * 0.25f;
      inertia = btVector3(i, i, i);
    }
    b.bullet->setMassProps(mass, inertia);
    b.bullet->updateInertiaTensor();
  }

  void AddBodyToWorld(BodyProxy& b) {
    b.layer = b.object->Layer();
    const int group = b.solid ? LayerGroup(b.layer) : 0;
    world.addRigidBody(b.bullet.get(), group, static_cast<int>(layers.CollisionMask(b.layer)));
    b.bullet->setGravity(b.rigidbody->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
  }

  void MakeDynamic(BodyProxy& b) {
    RebuildShape(b);
    b.bullet->setWorldTransform(PoseOf(*b.object));
    b.bullet->setInterpolationWorldTransform(b.bullet->getWorldTransform());
    b.bullet->setLinearVelocity(ToBt(b.rigidbody->velocity_));
    b.bullet->setAngularVelocity(ToBt(b.rigidbody->angularVelocity_));
    b.bullet->setFlags(b.bullet->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.dynamic = true;
    AddBodyToWorld(b);
    b.bullet->activate(true);
    b.written = b.object->WorldMatrix();
    // Its colliders now ride on it instead of standing in its way.
    for (ColliderProxy* c : b.colliders) LeaveNearField(*c);
  }

  void MakeKinematic(BodyProxy& b) {
    DropJoints(b);
    world.removeRigidBody(b.bullet.get());
    b.dynamic = false;
    b.rigidbody->velocity_ = Vec3(0);
    b.rigidbody->angularVelocity_ = Vec3(0);
  }

  static void ClearPending(Rigidbody& rb) {
    rb.pendingAcceleration_ = rb.pendingVelocityChange_ = Vec3(0);
    rb.pendingAngularAcceleration_ = rb.pendingAngularVelocityChange_ = Vec3(0);
    rb.pendingTorque_ = rb.pendingAngularImpulse_ = Vec3(0);
  }

  // Kinematic switches, teleports, settings and forces; true when any body is dynamic.
  bool SyncBodies(float dt) {
    bool anyDynamic = false;
    for (BodyProxy* owned : bodies.Live()) {
      BodyProxy& b = *owned;
      Rigidbody& rb = *b.rigidbody;
      if (rb.isKinematic) {
        if (b.dynamic) MakeKinematic(b);
        ClearPending(rb);
        continue;
      }
      if (!b.dynamic) {
        MakeDynamic(b);
      } else if (b.shapeDirty || b.object->Layer() != b.layer) {
        world.removeRigidBody(b.bullet.get());
        RebuildShape(b);
        AddBodyToWorld(b);
      }
      anyDynamic = true;
      btRigidBody& body = *b.bullet;
      if (std::memcmp(&b.object->WorldMatrix(), &b.written, sizeof(Mat4)) != 0) {
        // Moved by code since the last step: the body jumps there.
        body.setWorldTransform(PoseOf(*b.object));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        b.written = b.object->WorldMatrix();
        body.activate(true);
      }
      if (rb.mass != b.mass) ApplyMass(b);
      body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
      body.setDamping(Fraction(rb.drag), Fraction(rb.angularDrag));

      const Vec3 dv = rb.pendingAcceleration_ * dt + rb.pendingVelocityChange_;
      const Vec3 dw = rb.pendingAngularAcceleration_ * dt + rb.pendingAngularVelocityChange_;
      const btVector3 dwInertia = body.getInvInertiaTensorWorld() *
                                  ToBt(rb.pendingTorque_ * dt + rb.pendingAngularImpulse_);
      ClearPending(rb);
      if (dv != Vec3(0) || dw != Vec3(0) || !dwInertia.fuzzyZero()) {
        body.setLinearVelocity(body.getLinearVelocity() + ToBt(dv));
        btVector3 w = body.getAngularVelocity() + ToBt(dw) + dwInertia;
        const btScalar limit = std::max(rb.maxAngularVelocity, 0.0f);
        if (w.length2() > limit * limit) w = w.normalized() * limit;
        body.setAngularVelocity(w);
        body.activate(true);
      }
    }
    retired.clear();
    return anyDynamic;
  }

  // Fixed colliders a dynamic body may reach this step join Bullet's world; those no body came
  // near for a while leave it.
  void UpdateNearField(float dt) {
    ++step;
    for (BodyProxy* owned : bodies.Live()) {
      BodyProxy& b = *owned;
      if (!b.dynamic || !b.solid || !b.bullet->isActive()) continue;
      btVector3 lo, hi;
      b.bullet->getCollisionShape()->getAabb(b.bullet->getWorldTransform(), lo, hi);
      const btScalar reach = b.bullet->getLinearVelocity().length() * dt * 2 + 0.5f;
      const btVector3 grow(reach, reach, reach);
      Candidates(lo - grow, hi + grow, layers.CollisionMask(b.layer), candidates);
      for (ColliderProxy* c : candidates) {
        if (c->trigger || (c->body && c->body->dynamic)) continue;
        c->nearStep = step;
        if (!InBullet(*c)) {
          AddToWorld(*c);
          nearField.push_back(c);
        }
      }
    }
    for (size_t i = 0; i < nearField.size();) {
      ColliderProxy& c = *nearField[i];
      if (step - c.nearStep <= kNearFieldSteps) {
        ++i;
        continue;
      }
      world.removeCollisionObject(&c.bullet);
      c.inBullet = false;
      nearField[i] = nearField.back();
      nearField.pop_back();
    }
  }

  static int Depth(const SceneObject& o) {
    int depth = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++depth;
    return depth;
  }

  void WriteBack() {
    // Parents first: a body below another (a ragdoll's bones) would be carried off by its
    // parent's later move, and the next step would take that for a move by code.
    writeOrder.clear();
    for (BodyProxy* b : bodies.Live())
      if (b->dynamic && b->bullet->isActive()) writeOrder.emplace_back(Depth(*b->object), b);
    // std::sort, not stable_sort: that one takes a scratch buffer from the heap every time.
    std::sort(writeOrder.begin(), writeOrder.end(), [](const auto& x, const auto& y) {
      return x.first != y.first ? x.first < y.first : x.second->serial < y.second->serial;
    });
    for (const auto& [depth, b] : writeOrder) {
      const btTransform& t = b->bullet->getWorldTransform();
      b->object->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
    }
    for (const auto& [depth, b] : writeOrder) {
      b->written = b->object->WorldMatrix();
      for (ColliderProxy* c : b->colliders) Sync(*c, false);
    }
  }

  // ---- joints ----------------------------------------------------------------------------

  void DropJoint(JointProxy& j) {
    if (!j.constraint) return;
    world.removeConstraint(j.constraint);
    std::erase(j.parent->joints, &j);
    std::erase(j.child->joints, &j);
    j.Destroy();
    j.parent = j.child = nullptr;
  }

  void DropJoints(BodyProxy& b) {
    while (!b.joints.empty()) DropJoint(*b.joints.back());
  }

  static BodyProxy* LiveBody(const Ref<Rigidbody>& ref) {
    const Rigidbody* rb = ref.Get();
    return rb ? rb->proxy_ : nullptr;
  }

  // A joint frame in a body's frame: its origin at `pivot`, its `column` axis along `axis`
  // (Bullet twists cone joints about x and turns hinges about z).
  static btTransform JointFrame(Vec3 axis, int column, Quat turn, Vec3 pivot) {
    Vec3 a = Normalized(axis);
    if (a == Vec3(0)) a = kUp;
    const Vec3 helper = std::abs(a.y) < 0.9f ? kUp : kForward;
    const Vec3 u = glm::normalize(glm::cross(helper, a));
    const Vec3 v = glm::cross(a, u);
    // Right-handed columns: cone (a, u, v), hinge (u, v, a).
    const Vec3 c0 = column == 0 ? a : u;
    const Vec3 c1 = column == 0 ? u : v;
    const Vec3 c2 = column == 0 ? v : a;
    const btMatrix3x3 local(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
    return btTransform(btMatrix3x3(ToBt(turn)) * local, ToBt(pivot));
  }

  void MakeJoint(JointProxy& j, const RagdollBone& bone, BodyProxy& parent, BodyProxy& child) {
    // The pivot is the child's origin, where it is now; the limits are centred on the rest
    // pose, so a bone caught mid-animation swings back toward it rather than about its pose.
    const btTransform parentPose = parent.bullet->getWorldTransform();
    const btVector3 pivot = parentPose.inverse() * child.bullet->getWorldTransform().getOrigin();
    const SceneObject* holder = child.object->Parent();
    const Quat holderRotation = holder ? holder->Rotation() : Quat(1, 0, 0, 0);
    const Quat rest = glm::inverse(parent.object->Rotation()) * holderRotation * bone.restRotation;
    const RagdollJoint& joint = bone.joint;
    const bool hinge = joint.kind == JointKind::Hinge;
    const int column = hinge ? 2 : 0;
    const btTransform inChild = JointFrame(joint.axis, column, Quat(1, 0, 0, 0), Vec3(0));
    const btTransform inParent = JointFrame(joint.axis, column, rest, FromBt(pivot));
    if (hinge) {
      auto& h = j.Make<btHingeConstraint>(*parent.bullet, *child.bullet, inParent, inChild, false);
      // Bullet measures the child's turn the other way round.
      h.setLimit(glm::radians(-joint.high), glm::radians(-joint.low));
    } else {
      auto& c = j.Make<btConeTwistConstraint>(*parent.bullet, *child.bullet, inParent, inChild);
      const btScalar swing = glm::radians(joint.swing);
      c.setLimit(swing, swing, glm::radians(joint.twist));
    }
    world.addConstraint(j.constraint, true);
    j.parent = &parent;
    j.child = &child;
    parent.joints.push_back(&j);
    child.joints.push_back(&j);
  }

  // One joint proxy per bone. Made when the ragdoll goes live, so that the first fall in the
  // middle of a fight allocates nothing; again only when the bones were rebuilt.
  void FitJoints(RagdollProxy& r) {
    const size_t bones = r.ragdoll->bones.size();
    if (r.joints.size() == bones) return;
    for (auto& j : r.joints) DropJoint(*j);
    r.joints.resize(bones);
    for (auto& j : r.joints)
      if (!j) j = std::make_unique<JointProxy>();
  }

  // Each bone's joint exists exactly while both of its bodies are dynamic.
  void SyncJoints() {
    for (RagdollProxy* r : ragdolls.Live()) {
      const std::vector<RagdollBone>& bones = r->ragdoll->bones;
      FitJoints(*r);
      for (size_t i = 0; i < bones.size(); ++i) {
        JointProxy& j = *r->joints[i];
        BodyProxy* child = LiveBody(bones[i].body);
        BodyProxy* parent = LiveBody(bones[i].connectedBody);
        const bool wanted = child && parent && child != parent && child->dynamic && parent->dynamic;
        if (j.constraint && (!wanted || j.child != child || j.parent != parent)) DropJoint(j);
        if (wanted && !j.constraint) MakeJoint(j, bones[i], *parent, *child);
      }
    }
  }

  // ---- triggers --------------------------------------------------------------------------

  bool Touching(ColliderProxy& a, ColliderProxy& b) {
    // A sphere against anything the sphere query knows is that query's own exact test, so a
    // trigger enters exactly where OverlapSphere says it overlaps (Bullet rounds a box's edges
    // and corners by its margin).
    if (a.built.kind == Collider::Shape::Kind::Sphere)
      return SphereOverlaps(b, a.bullet.getWorldTransform().getOrigin(), a.radius);
    if (b.built.kind == Collider::Shape::Kind::Sphere)
      return SphereOverlaps(a, b.bullet.getWorldTransform().getOrigin(), b.radius);
    TouchTest test;
    world.contactPairTest(&a.bullet, &b.bullet, test);
    return test.touching;
  }

  void FindEntries() {
    touching.clear();
    for (ColliderProxy* owned : colliders.Live()) {
      ColliderProxy& t = *owned;
      // On no layer, it is in no tree and meets nothing.
      if (!t.trigger || t.layer < 0 || t.layer >= Layers::kCount) continue;
      btVector3 lo, hi;
      t.shape->getAabb(t.bullet.getWorldTransform(), lo, hi);
      Candidates(lo, hi, layers.CollisionMask(t.layer), triggerCandidates);
      for (ColliderProxy* o : triggerCandidates) {
        if (o == &t || o->object == t.object || (t.body && t.body == o->body)) continue;
        // Two triggers: the one that became live first reports the pair.
        if (o->trigger && o->serial < t.serial) continue;
        if (!Touching(t, *o)) continue;
        ColliderProxy* a = &t;
        ColliderProxy* b = o;
        if (a->serial > b->serial) std::swap(a, b);
        touching.push_back({uint64_t{a->serial} << 32 | b->serial, a, b});
      }
    }
    std::sort(touching.begin(), touching.end(),
              [](const Pair& x, const Pair& y) { return x.key < y.key; });
    entries.clear();
    overlappingNext.clear();
    FindBodyOverlaps();
    size_t old = 0;
    for (const Pair& p : touching) {
      if (!overlappingNext.empty() && overlappingNext.back() == p.key) continue;
      overlappingNext.push_back(p.key);
      while (old < overlapping.size() && overlapping[old] < p.key) ++old;
      if (old == overlapping.size() || overlapping[old] != p.key) {
        if (!OnItsBodysObject(*p.a)) entries.push_back({p.a->collider, p.b->collider, {}, false});
        if (!OnItsBodysObject(*p.b)) entries.push_back({p.b->collider, p.a->collider, {}, false});
      }
      BodyEntry(*p.a, *p.b);
      BodyEntry(*p.b, *p.a);
    }
    overlapping.swap(overlappingNext);
    bodyOverlapping.swap(bodyOverlappingNext);
  }

  // Every collider on a body tells the body's object, once per other collider (BodyEntry); one on
  // that very object has nothing to add, while one below it also tells its own object.
  static bool OnItsBodysObject(const ColliderProxy& self) {
    return self.body && self.body->object == self.object;
  }
  static uint64_t BodyKey(const ColliderProxy& self, const ColliderProxy& other) {
    return uint64_t{self.body->serial} << 32 | other.serial;
  }

  void FindBodyOverlaps() {
    bodyOverlappingNext.clear();
    for (const Pair& p : touching) {
      if (p.a->body) bodyOverlappingNext.push_back(BodyKey(*p.a, *p.b));
      if (p.b->body) bodyOverlappingNext.push_back(BodyKey(*p.b, *p.a));
    }
    std::sort(bodyOverlappingNext.begin(), bodyOverlappingNext.end());
    bodyOverlappingNext.erase(std::unique(bodyOverlappingNext.begin(), bodyOverlappingNext.end()),
                              bodyOverlappingNext.end());
    bodyFresh.assign(bodyOverlappingNext.size(), 0);
    for (size_t i = 0; i < bodyOverlappingNext.size(); ++i)
      bodyFresh[i] = !std::binary_search(bodyOverlapping.begin(), bodyOverlapping.end(),
                                         bodyOverlappingNext[i]);
  }

  // Tells `self`'s body about `other` the first time one of its colliders meets it.
  void BodyEntry(const ColliderProxy& self, const ColliderProxy& other) {
    if (!self.body) return;
    const uint64_t key = BodyKey(self, other);
    const auto it = std::lower_bound(bodyOverlappingNext.begin(), bodyOverlappingNext.end(), key);
    char& fresh = bodyFresh[static_cast<size_t>(it - bodyOverlappingNext.begin())];
    if (!fresh) return;
    fresh = 0;
    entries.push_back({self.collider, other.collider, self.body->rigidbody, true});
  }

  // Every live component of the hearing object learns that `other` entered. Handles, since a
  // handler may deactivate or destroy either side.
  void Notify(const Entry& e) {
    const Collider* o = e.other.Get();
    if (!o || !o->IsLive()) return;
    // A body's entry stands while the body does, whichever of its colliders found it.
    const Component* teller =
        e.viaBody ? static_cast<const Component*>(e.body.Get()) : e.self.Get();
    if (!teller || !teller->IsLive()) return;
    const SceneObject* hearing = &teller->Object();
    listeners.clear();
    for (Component* c : hearing->Components()) listeners.emplace_back(c);
    for (const Ref<Component>& ref : listeners) {
      Collider* entering = e.other.Get();
      if (!entering || !entering->IsLive()) return;
      if (Component* c = ref.Get(); c && c->IsLive()) c->OnTriggerEnter(*entering);
    }
  }

  void DispatchEntries() {
    // Handlers run after all entries are known, so nothing they do changes this step's list.
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry e = entries[i];
      Notify(e);
    }
    entries.clear();
  }

  // ---- queries ---------------------------------------------------------------------------

  // Leaves whose boxes meet the box; sphere queries leave out the gridded spheres, which they
  // take from the grid.
  void Candidates(const btVector3& lo, const btVector3& hi, uint32_t mask,
                  std::vector<ColliderProxy*>& out, bool withGridded = true) {
    if (withGridded) FlushTrees();
    out.clear();
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    LeafCollector collector(out);
    for (int layer = 0; layer < Layers::kCount; ++layer) {
      if (!InMask(mask, layer)) continue;
      for (btDbvt* tree : {&trees[layer], withGridded ? &griddedTrees[layer] : nullptr})
        if (tree && tree->m_root) tree->collideTVNoStackAlloc(tree->m_root, box, stack, collector);
    }
  }

  // The grid cells a sphere query reaches into `runs`: a gridded sphere overlaps the query only
  // when its centre is within the query's radius plus its own of the query's centre.
  void GridRuns(const btVector3& c, btScalar radius, uint32_t mask) {
    runs.clear();
    for (int layer = 0; layer < Layers::kCount; ++layer) {
      if (!InMask(mask, layer) || grids[layer].Empty()) continue;
      // A little more, so that rounding in placing a centre never hides it.
      const btScalar reach = (radius + grids[layer].MaxRadius()) * 1.0001f + 1e-4f +
                             (std::abs(c.x()) + std::abs(c.z())) * 1e-6f;
      grids[layer].ForCells(c.x(), c.z(), reach,
                            [this](const std::vector<SphereGrid::Item>& items) {
                              runs.push_back({items.data(), items.data() + items.size()});
                            });
    }
  }

  // The tree-held colliders (not the gridded spheres) the sphere overlaps, into treeHits.
  void TreeOverlaps(const btVector3& c, btScalar radius, uint32_t mask, bool triggers) {
    const btVector3 extent(radius, radius, radius);
    Candidates(c - extent, c + extent, mask, candidates, false);
    treeHits.clear();
    for (ColliderProxy* p : candidates) {
      if (p->trigger && !triggers) continue;
      if (SphereOverlaps(*p, c, radius)) treeHits.push_back(p);
    }
  }

  // Every hit on the segment into rayHits, unordered.
  void CastRay(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers) {
    FlushTrees();
    rayHits.clear();
    candidates.clear();
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      signs[i] = inverse[i] < 0;
    }
    const btScalar lambda = dir.dot(to - from);
    const btVector3 zero(0, 0, 0);
    LeafCollector collector(candidates);
    for (int layer = 0; layer < Layers::kCount; ++layer) {
      if (!InMask(mask, layer)) continue;
      for (btDbvt* tree : {&trees[layer], &griddedTrees[layer]})
        if (tree->m_root)
          tree->rayTestInternal(tree->m_root, from, to, inverse, signs, lambda, zero, zero, stack,
                                collector);
    }
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), to);
    RayCollector collect;
    collect.hits = &rayHits;
    for (ColliderProxy* p : candidates) {
      if (p->trigger && !triggers) continue;
      btCollisionWorld::rayTestSingle(start, end, &p->bullet, p->shape.get(),
                                      p->bullet.getWorldTransform(), collect);
    }
  }

  // The sphere test every query makes, the same from a proxy and from a grid item.
  static bool SpheresMeet(const btVector3& c, btScalar r, const btVector3& centre,
                          btScalar radius) {
    const btVector3 d = c - centre;
    return d.length2() <= (r + radius) * (r + radius);
  }
  static bool ItemOverlaps(const SphereGrid::Item& item, const btVector3& c, btScalar r,
                           bool triggers) {
    return (!item.trigger || triggers) && SpheresMeet(c, r, item.Centre(), item.radius);
  }

  static bool SphereOverlaps(const ColliderProxy& p, const btVector3& c, btScalar r) {
    const btTransform& t = p.bullet.getWorldTransform();
    const btVector3 d = c - t.getOrigin();
    switch (p.built.kind) {
      case Collider::Shape::Kind::Sphere:
        return SpheresMeet(c, r, t.getOrigin(), p.radius);
      case Collider::Shape::Kind::Box: {
        const btVector3 local = t.getBasis().transpose() * d;
        btVector3 outside(0, 0, 0);
        for (int i = 0; i < 3; ++i) {
          const btScalar v = std::abs(local[i]) - p.halfExtents[i];
          if (v > 0) outside[i] = v;
        }
        return outside.length2() <= r * r;
      }
      case Collider::Shape::Kind::Capsule: {
        const btVector3 axis = t.getBasis().getColumn(1);
        const btScalar along = std::clamp(d.dot(axis), -p.halfSegment, p.halfSegment);
        const btScalar reach = r + p.radius;
        return (d - axis * along).length2() <= reach * reach;
      }
    }
    return false;
  }
};

// ---- Physics -------------------------------------------------------------------------------

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::SetLayers(const sky::Layers& layers) {
  impl_->layers = layers;
  // Bodies and the near field re-enter with the new matrix; triggers read it each step.
  while (!impl_->nearField.empty()) impl_->LeaveNearField(*impl_->nearField.back());
  for (BodyProxy* b : impl_->bodies.Live())
    if (b->dynamic) {
      impl_->world.removeRigidBody(b->bullet.get());
      impl_->AddBodyToWorld(*b);
    }
}

const Layers& Physics::Layers() const {
  return impl_->layers;
}

Vec3 Physics::Gravity() const {
  return impl_->gravity;
}

void Physics::SetGravity(Vec3 gravity) {
  if (!Finite(gravity)) return;
  impl_->gravity = gravity;
  impl_->world.setGravity(ToBt(gravity));
}

void Physics::SyncTransforms() {
  impl_->SyncAll();
}

int Physics::ColliderCount() const {
  return static_cast<int>(impl_->colliders.Live().size());
}

void Physics::Step(float dt) {
  const auto start = std::chrono::steady_clock::now();
  Impl& s = *impl_;
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  s.SyncAll();
  for (btDbvt& tree : s.trees)
    if (tree.m_root) tree.optimizeIncremental(1);
  if (std::exchange(s.griddedWalked, false)) {
    s.FlushQueue();
    for (btDbvt& tree : s.griddedTrees)
      if (tree.m_root) tree.optimizeIncremental(1);
  }
  if (s.SyncBodies(dt)) {
    s.SyncJoints();
    s.UpdateNearField(dt);
    s.world.stepSimulation(dt, 0);
    s.WriteBack();
  } else if (!s.nearField.empty()) {
    s.UpdateNearField(dt);
  }
  s.FindEntries();
  lastStepMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  s.DispatchEntries();
}

void Physics::AddCollider(Collider& collider) {
  Impl& s = *impl_;
  if (collider.proxy_) return;
  ColliderProxy& p = s.colliders.Unpark(collider.parked_);
  p.collider = &collider;
  p.object = &collider.Object();
  p.serial = s.nextSerial++;
  p.nearStep = 0;
  p.bullet.setUserIndex(kColliderTag);
  p.bullet.setUserPointer(&p);
  p.layer = p.object->Layer();
  p.trigger = collider.isTrigger;
  collider.proxy_ = &p;
  s.Watch(p);
  p.changed = false;
  s.Sync(p, true);
  s.Attach(p, Impl::BodyOf(collider));
}

void Physics::RemoveCollider(Collider& collider) {
  Impl& s = *impl_;
  ColliderProxy* p = collider.proxy_;
  if (!p) return;
  collider.proxy_ = nullptr;
  s.Unwatch(*p);
  s.LeaveNearField(*p);
  s.RemoveFromTree(*p);
  // The shape stays with the parked proxy, so a body's compound may go on pointing at it.
  s.Attach(*p, nullptr);
  s.colliders.Park(*p, collider.parked_);
}

void Physics::ForgetCollider(Collider& collider) {
  Impl& s = *impl_;
  RemoveCollider(collider);
  if (!collider.parked_) return;
  // A body that held the shape rebuilds at the next step; until then the shape must live.
  s.Retire(*collider.parked_);
  s.colliders.Free(collider.parked_);
}

void Physics::AddBody(Rigidbody& body) {
  Impl& s = *impl_;
  if (body.proxy_) return;
  BodyProxy& b = s.bodies.Unpark(body.parked_);
  b.rigidbody = &body;
  b.object = &body.Object();
  b.serial = s.nextSerial++;
  b.written = b.object->WorldMatrix();
  b.dynamic = false;
  b.shapeDirty = true;
  body.proxy_ = &b;
  // Colliders below that had no nearer body (or a farther one) now ride on this one.
  s.scratchColliders.clear();
  b.object->GetComponentsInChildren(s.scratchColliders);
  for (Collider* c : s.scratchColliders)
    if (c->proxy_ && Impl::BodyOf(*c) == &b) s.Attach(*c->proxy_, &b);
}

void Physics::RemoveBody(Rigidbody& body) {
  Impl& s = *impl_;
  BodyProxy* b = body.proxy_;
  if (!b) return;
  s.DropJoints(*b);
  if (b->dynamic) {
    s.world.removeRigidBody(b->bullet.get());
    b->dynamic = false;
  }
  body.proxy_ = nullptr;
  s.scratchRiders.assign(b->colliders.begin(), b->colliders.end());
  for (ColliderProxy* c : s.scratchRiders) s.Attach(*c, Impl::BodyOf(*c->collider));
  s.bodies.Park(*b, body.parked_);
}

void Physics::ForgetBody(Rigidbody& body) {
  RemoveBody(body);
  impl_->bodies.Free(body.parked_);
}

void Physics::AddRagdoll(Ragdoll& ragdoll) {
  Impl& s = *impl_;
  if (ragdoll.proxy_) return;
  RagdollProxy& r = s.ragdolls.Unpark(ragdoll.parked_);
  r.ragdoll = &ragdoll;
  ragdoll.proxy_ = &r;
  s.FitJoints(r);
}

void Physics::RemoveRagdoll(Ragdoll& ragdoll) {
  Impl& s = *impl_;
  RagdollProxy* r = ragdoll.proxy_;
  if (!r) return;
  ragdoll.proxy_ = nullptr;
  for (auto& j : r->joints) s.DropJoint(*j);
  s.ragdolls.Park(*r, ragdoll.parked_);
}

void Physics::ForgetRagdoll(Ragdoll& ragdoll) {
  RemoveRagdoll(ragdoll);
  impl_->ragdolls.Free(ragdoll.parked_);
}

int Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                           std::vector<Collider*>& out, bool includeTriggers) {
  out.clear();
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) return 0;
  Impl& s = *impl_;
  if (autoSync_) s.SyncAll();
  const btVector3 c = ToBt(center);
  s.TreeOverlaps(c, radius, layerMask, includeTriggers);
  s.found.clear();
  for (const ColliderProxy* p : s.treeHits) s.found.emplace_back(p->serial, p->collider);
  s.GridRuns(c, radius, layerMask);
  for (const Impl::Run& run : s.runs)
    for (const SphereGrid::Item* it = run.at; it != run.end; ++it)
      if (Impl::ItemOverlaps(*it, c, radius, includeTriggers))
        s.found.emplace_back(it->serial, it->proxy->collider);
  std::sort(s.found.begin(), s.found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [serial, collider] : s.found) out.push_back(collider);
  return static_cast<int>(out.size());
}

bool Physics::AnyOverlap(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers) {
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) return false;
  Impl& s = *impl_;
  if (autoSync_) s.SyncAll();
  const btVector3 c = ToBt(center);
  s.GridRuns(c, radius, layerMask);
  for (const Impl::Run& run : s.runs)
    for (const SphereGrid::Item* it = run.at; it != run.end; ++it)
      if (Impl::ItemOverlaps(*it, c, radius, includeTriggers)) return true;
  const btVector3 extent(radius, radius, radius);
  const btDbvtVolume box = btDbvtVolume::FromMM(c - extent, c + extent);
  for (int layer = 0; layer < Layers::kCount; ++layer) {
    if (!InMask(layerMask, layer) || !s.trees[layer].m_root) continue;
    s.stack.resize(0);
    s.stack.push_back(s.trees[layer].m_root);
    while (s.stack.size() > 0) {
      const btDbvtNode* node = s.stack[s.stack.size() - 1];
      s.stack.pop_back();
      if (!Intersect(node->volume, box)) continue;
      if (node->isinternal()) {
        s.stack.push_back(node->childs[0]);
        s.stack.push_back(node->childs[1]);
        continue;
      }
      const auto* p = static_cast<const ColliderProxy*>(node->data);
      if (p->trigger && !includeTriggers) continue;
      if (Impl::SphereOverlaps(*p, c, radius)) return true;
    }
  }
  return false;
}

Collider* Physics::FirstOverlap(Vec3 center, float radius, uint32_t layerMask, AcceptFn accept,
                                void* context, bool includeTriggers) {
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) return nullptr;
  Impl& s = *impl_;
  if (autoSync_) s.SyncAll();
  const btVector3 c = ToBt(center);
  // The tree-held hits are few (no small spheres among them): gathered whole and ordered.
  s.TreeOverlaps(c, radius, layerMask, includeTriggers);
  std::sort(s.treeHits.begin(), s.treeHits.end(),
            [](const ColliderProxy* a, const ColliderProxy* b) { return a->serial < b->serial; });
  s.GridRuns(c, radius, layerMask);
  // Merged with the grid's runs by serial, each tested as it comes, up to the first taken.
  size_t tree = 0;
  for (;;) {
    Impl::Run* next = nullptr;
    uint32_t serial =
        tree < s.treeHits.size() ? s.treeHits[tree]->serial : std::numeric_limits<uint32_t>::max();
    for (Impl::Run& run : s.runs)
      if (run.at != run.end && run.at->serial < serial) {
        serial = run.at->serial;
        next = &run;
      }
    ColliderProxy* p = nullptr;
    if (next) {
      const SphereGrid::Item& item = *next->at++;
      if (!Impl::ItemOverlaps(item, c, radius, includeTriggers)) continue;
      p = item.proxy;
    } else if (tree < s.treeHits.size()) {
      p = s.treeHits[tree++];
    } else {
      return nullptr;
    }
    if (!accept || accept(*p->collider, context)) return p->collider;
  }
}

Collider* Physics::FindNearest(Vec3 point, uint32_t layerMask, float maxDistance, AcceptFn accept,
                               void* context, bool includeTriggers) {
  if (!Finite(point) || std::isnan(maxDistance) || maxDistance < 0) return nullptr;
  Impl& s = *impl_;
  if (autoSync_) s.SyncAll();
  s.FlushTrees();
  const btVector3 q = ToBt(point);
  // Squared distance from q to a box: a lower bound for every centre inside it.
  auto boxDistance = [&q](const btDbvtVolume& v) {
    const btVector3 d =
        (v.Mins() - q).absolute() + (q - v.Maxs()).absolute() - (v.Maxs() - v.Mins());
    return (d * 0.5f).length2();
  };
  auto closer = [](const Impl::HeapEntry& a, const Impl::HeapEntry& b) {
    return a.distance > b.distance;
  };
  s.heap.clear();
  for (int layer = 0; layer < Layers::kCount; ++layer) {
    if (!InMask(layerMask, layer)) continue;
    for (const btDbvt* tree : {&s.trees[layer], &s.griddedTrees[layer]})
      if (const btDbvtNode* root = tree->m_root) {
        s.heap.push_back({boxDistance(root->volume), root});
        std::push_heap(s.heap.begin(), s.heap.end(), closer);
      }
  }
  const float limit =
      std::isinf(maxDistance) ? std::numeric_limits<float>::max() : maxDistance * maxDistance;
  float best = limit;
  ColliderProxy* found = nullptr;
  while (!s.heap.empty()) {
    std::pop_heap(s.heap.begin(), s.heap.end(), closer);
    const Impl::HeapEntry e = s.heap.back();
    s.heap.pop_back();
    if (e.distance > best || (found && e.distance == best)) break;
    if (e.node->isinternal()) {
      for (const btDbvtNode* child : e.node->childs) {
        const float d = boxDistance(child->volume);
        if (d > best) continue;
        s.heap.push_back({d, child});
        std::push_heap(s.heap.begin(), s.heap.end(), closer);
      }
      continue;
    }
    auto* p = static_cast<ColliderProxy*>(e.node->data);
    if (p->trigger && !includeTriggers) continue;
    const float d = (p->bullet.getWorldTransform().getOrigin() - q).length2();
    if (d > best || (found && d == best)) continue;
    if (accept && !accept(*p->collider, context)) continue;
    best = d;
    found = p;
  }
  return found ? found->collider : nullptr;
}

int Physics::LinecastAll(Vec3 from, Vec3 to, std::vector<RaycastHit>& out, uint32_t layerMask,
                         bool hitTriggers) {
  out.clear();
  if (!Finite(from) || !Finite(to) || from == to) return 0;
  Impl& s = *impl_;
  if (autoSync_) s.SyncAll();
  s.CastRay(ToBt(from), ToBt(to), layerMask, hitTriggers);
  std::sort(s.rayHits.begin(), s.rayHits.end(),
            [](const RayCollector::Hit& a, const RayCollector::Hit& b) {
              return a.fraction != b.fraction ? a.fraction < b.fraction
                                              : a.proxy->serial < b.proxy->serial;
            });
  const float length = glm::length(to - from);
  for (const RayCollector::Hit& h : s.rayHits)
    out.push_back({h.proxy->collider, from + (to - from) * h.fraction, Normalized(FromBt(h.normal)),
                   length * h.fraction});
  return static_cast<int>(out.size());
}

bool Physics::Linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask, bool hitTriggers) {
  if (!Finite(from) || !Finite(to) || from == to) return false;
  Impl& s = *impl_;
  if (autoSync_) s.SyncAll();
  s.CastRay(ToBt(from), ToBt(to), layerMask, hitTriggers);
  if (s.rayHits.empty()) return false;
  const RayCollector::Hit* best = &s.rayHits.front();
  for (const RayCollector::Hit& h : s.rayHits)
    if (h.fraction < best->fraction ||
        (h.fraction == best->fraction && h.proxy->serial < best->proxy->serial))
      best = &h;
  hit = {best->proxy->collider, from + (to - from) * best->fraction,
         Normalized(FromBt(best->normal)), glm::length(to - from) * best->fraction};
  return true;
}

}  // namespace sky
