// Inside the physics module only: a live collider's Bullet object and what it was last built
// from, so each step rebuilds only what changed.
#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>

#include "engine/fwd.h"
#include "engine/physics/collider.h"
#include "engine/scene/math.h"

namespace sky {}

namespace sky::detail {

struct BodyProxy;

// Tags in btCollisionObject::getUserIndex(), telling a collider's object from a body's.
inline constexpr int kColliderTag = 1;
inline constexpr int kBodyTag = 2;

// What every step reads of every collider comes first, together, so a walk over a large crowd
// touches as few cache lines of each as it can; Bullet's object follows.
struct ColliderProxy {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  bool changed = false;  // its object told of a move or a new layer since the last sync
  int layer = 0;
  bool trigger = false;
  uint32_t serial = 0;    // order of becoming live: sorts query results and trigger entries
  int liveIndex = -1;     // in its live list; -1 while parked
  Collider::Shape built;  // local description the shape was made from
  Mat4 matrix{0};         // the object's world matrix when last synced
  // Scaled, world-space dimensions, for exact query tests.
  float radius = 0;
  float halfSegment = 0;  // capsule: half the distance between the cap centres
  // A small sphere is also in its layer's sphere grid, in the cell of this key; -1 when not.
  int gridLayer = -1;
  int32_t gridCell = -1;  // that cell's index in the grid
  int32_t gridHint = 0;   // and where in that cell it was last seen
  uint64_t gridKey = 0;
  int queued = -1;  // in the queue of leaves to bring up to date; -1 when not
  // Leaf in the query tree of its layer, so a query walks only the layers it asks for.
  btDbvtNode* leaf = nullptr;
  int treeLayer = -1;
  bool treeGridded = false;  // that leaf is in the trees of gridded spheres
  bool inBullet = false;     // in Bullet's world, near a dynamic body
  // The next live collider on the same object: the object's watch tag heads the chain.
  ColliderProxy* nextOnObject = nullptr;
  BodyProxy* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;  // of the kind `built` names
  btCollisionObject bullet;
  btVector3 halfExtents{0, 0, 0};
  size_t slot = 0;       // in the physics' store of collider proxies
  int64_t nearStep = 0;  // last physics step a dynamic body came near it
};

}  // namespace sky::detail
