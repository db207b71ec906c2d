#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/data/fields.h"
#include "engine/physics/body_proxy.h"
#include "engine/physics/physics.h"

namespace sky {

SKY_REGISTER_COMPONENT(Rigidbody);

namespace {

float InverseMass(float mass) {
  return std::isfinite(mass) ? 1 / std::max(mass, 1e-7f) : 1;
}

btRigidBody* Dynamic(const detail::BodyProxy* proxy) {
  return proxy && proxy->dynamic ? proxy->bullet.get() : nullptr;
}

}  // namespace

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  // A broken vector would poison the whole simulation; it is dropped instead.
  if (!Finite(force)) return;
  switch (mode) {
    case ForceMode::Force:
      pendingAcceleration_ += force * InverseMass(mass);
      break;
    case ForceMode::Acceleration:
      pendingAcceleration_ += force;
      break;
    case ForceMode::Impulse:
      pendingVelocityChange_ += force * InverseMass(mass);
      break;
    case ForceMode::VelocityChange:
      pendingVelocityChange_ += force;
      break;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!Finite(torque)) return;
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += torque;
      break;
    case ForceMode::Acceleration:
      pendingAngularAcceleration_ += torque;
      break;
    case ForceMode::Impulse:
      pendingAngularImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      pendingAngularVelocityChange_ += torque;
      break;
  }
}

Vec3 Rigidbody::Velocity() const {
  if (const btRigidBody* b = Dynamic(proxy_)) {
    const btVector3& v = b->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
  }
  return velocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
  if (!Finite(velocity)) return;
  velocity_ = velocity;
  if (btRigidBody* b = Dynamic(proxy_)) {
    b->setLinearVelocity({velocity.x, velocity.y, velocity.z});
    b->activate(true);
  }
}

Vec3 Rigidbody::AngularVelocity() const {
  if (const btRigidBody* b = Dynamic(proxy_)) {
    const btVector3& v = b->getAngularVelocity();
    return {v.x(), v.y(), v.z()};
  }
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
  if (!Finite(velocity)) return;
  angularVelocity_ = velocity;
  if (btRigidBody* b = Dynamic(proxy_)) {
    b->setAngularVelocity({velocity.x, velocity.y, velocity.z});
    b->activate(true);
  }
}

void Rigidbody::Reflect(Fields& f) {
  f("mass", mass, Range(0, 1e6));
  f("isKinematic", isKinematic);
  f("useGravity", useGravity);
  f("drag", drag, kUnitInterval);
  f("angularDrag", angularDrag, kUnitInterval);
  f("maxAngularVelocity", maxAngularVelocity, Range(0, 10000));
}

void Rigidbody::OnEnable() {
  Physics().AddBody(*this);
}

void Rigidbody::OnDisable() {
  Physics().RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  Physics().ForgetBody(*this);
}

}  // namespace sky
