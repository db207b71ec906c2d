// Inside the physics module only: a live rigid body's Bullet body and its compound shape. The
// Bullet body is in the world only while it is dynamic; a kinematic body is its colliders.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fwd.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/math.h"

namespace sky {}

namespace sky::detail {

struct ColliderProxy;
struct JointProxy;

struct BodyProxy {
  Rigidbody* rigidbody = nullptr;
  SceneObject* object = nullptr;
  std::unique_ptr<btRigidBody> bullet;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderProxy*> colliders;
  std::vector<JointProxy*> joints;  // joints in the world that hold this body
  bool dynamic = false;
  bool shapeDirty = true;
  bool solid = false;  // has a non-trigger collider to touch with
  Mat4 written{0};     // the object's world matrix after the last pose write
  int layer = 0;
  float mass = 0;       // as last given to Bullet
  size_t slot = 0;      // in the physics' store of body proxies
  int liveIndex = -1;   // in its live list; -1 while parked
  uint32_t serial = 0;  // from the colliders' counter: keys the body's trigger overlaps
};

}  // namespace sky::detail
