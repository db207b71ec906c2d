// Base of the collision volumes a scene object carries. A collider follows its object's world
// pose and scale and is in the physics world while it is live. A trigger collider reports
// entries (OnTriggerEnter on both objects) instead of touching; queries find either kind. A
// collider below its rigid body's object also reports to that object, once per other collider
// however many of the body's colliders it meets.
#pragma once

#include "engine/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

namespace detail {
struct ColliderProxy;
}

class Collider : public Component {
 public:
  // The largest radius, height or box side data may give, in local units.
  static constexpr float kMaxSize = 10000;

  Vec3 center{0};  // in the object's local space
  bool isTrigger = false;

  // What the physics world builds: local, before the object's scale.
  struct Shape {
    enum class Kind { Sphere, Box, Capsule };
    Kind kind = Kind::Sphere;
    Vec3 center{0};
    Vec3 size{0};      // box
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule, end to end along local y
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  virtual Shape GetShape() const = 0;

  // The nearest live rigid body on this object or above it; null when there is none.
  Rigidbody* AttachedRigidbody() const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics;
  detail::ColliderProxy* proxy_ = nullptr;
  // Kept while disabled, so enabling again (a pooled object lent again) reuses it whole.
  detail::ColliderProxy* parked_ = nullptr;
};

}  // namespace sky
