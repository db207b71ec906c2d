// A rigid body: the colliders on its object and below it (up to the next rigid body) form its
// shape. Kinematic, it follows its object's transform; dynamic, gravity and forces move it and
// each physics step writes its pose back to the object. `isKinematic` may be switched any time;
// the switch takes effect at the next step.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

namespace detail {
struct BodyProxy;
}

// How AddForce and AddTorque read their vector: Force and Impulse divide by mass (or inertia),
// Acceleration and VelocityChange ignore it; Force and Acceleration act over the next step.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  float mass = 1;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0;                // fraction of velocity lost per second, 0..1
  float angularDrag = 0.05f;     // the same for spin
  float maxAngularVelocity = 7;  // radians per second

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // World space. A kinematic body reports what was last set or zero.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics;
  friend class Collider;
  detail::BodyProxy* proxy_ = nullptr;
  detail::BodyProxy* parked_ = nullptr;  // kept while disabled, as a collider's is
  // Changes asked for since the last step, applied by it to a dynamic body.
  Vec3 pendingAcceleration_{0};    // per second
  Vec3 pendingVelocityChange_{0};  // at once
  Vec3 pendingAngularAcceleration_{0};
  Vec3 pendingAngularVelocityChange_{0};
  Vec3 pendingTorque_{0};          // through the inertia, per second
  Vec3 pendingAngularImpulse_{0};  // through the inertia, at once
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
};

}  // namespace sky
