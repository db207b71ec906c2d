#include "engine/physics/ragdoll.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "engine/data/fields.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(Ragdoll);

// The angles carry no limits here: Problem() checks them with the whole joint (low <= high).
void RagdollJoint::Reflect(Fields& f) {
  f("kind", kind);
  f("axis", axis, kWorldPosition);
  f("swing", swing);
  f("twist", twist);
  f("low", low);
  f("high", high);
}

std::string RagdollJoint::Problem() const {
  if (!Finite(axis) || glm::length(axis) <= kNormalizeEpsilon)
    return "expected a joint axis with a direction, found a zero or broken vector";
  auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  if (!within(swing, 0, 180)) return "expected swing in [0, 180] degrees";
  if (!within(twist, 0, 180)) return "expected twist in [0, 180] degrees";
  if (!within(low, -180, 180) || !within(high, -180, 180))
    return "expected low and high in [-180, 180] degrees";
  if (low > high) return "expected low <= high";
  return {};
}

void RagdollBone::Reflect(Fields& f) {
  f("body", body);
  f("connectedBody", connectedBody);
  f("joint", joint);
  f("restPosition", restPosition, kWorldPosition);
  f("restRotation", restRotation);
}

void Ragdoll::Reflect(Fields& f) {
  f("bones", bones, MaxItems(64));
}

void Ragdoll::Validate(Problems& problems) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    const std::string pointer = "/bones/" + std::to_string(i);
    const RagdollBone& bone = bones[i];
    if (std::string problem = bone.joint.Problem(); !problem.empty())
      problems.Error(pointer + "/joint", std::move(problem));
    if (bone.body && bone.body == bone.connectedBody)
      problems.Error(pointer + "/connectedBody", "a bone cannot hang from its own body");
  }
}

void Ragdoll::Build(std::span<const RagdollBoneSpec> specs, int layer) {
  const bool live = proxy_ != nullptr;
  if (live) Physics().RemoveRagdoll(*this);
  bones.clear();
  std::vector<std::pair<std::string_view, Rigidbody*>> made;
  for (const RagdollBoneSpec& wanted : specs) {
    SceneObject* part = Object().FindDescendant(wanted.name);
    if (!part) continue;
    if (layer >= 0) part->SetLayer(layer);
    Rigidbody* body = part->GetComponent<Rigidbody>();
    if (!body) body = &part->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->mass = wanted.mass;
    CapsuleCollider* capsule = part->GetComponent<CapsuleCollider>();
    if (!capsule) capsule = &part->AddComponent<CapsuleCollider>();
    capsule->center = wanted.center;
    capsule->radius = wanted.radius;
    capsule->height = wanted.height;
    Rigidbody* parent = nullptr;
    for (const auto& [name, b] : made)
      if (name == wanted.parent) parent = b;
    bones.push_back({body, parent, wanted.joint, part->LocalPosition(), part->LocalRotation()});
    made.emplace_back(wanted.name, body);
  }
  if (live) Physics().AddRagdoll(*this);
}

void Ragdoll::SetDynamic(bool dynamic) {
  if (!dynamic) return Restore();
  for (RagdollBone& bone : bones)
    if (Rigidbody* body = bone.body.Get()) body->isKinematic = false;
}

void Ragdoll::Collapse(Vec3 impulse) {
  SetDynamic(true);
  if (!Finite(impulse)) return;
  float total = 0;
  for (RagdollBone& bone : bones)
    if (Rigidbody* body = bone.body.Get(); body && std::isfinite(body->mass) && body->mass > 0)
      total += body->mass;
  if (total <= 0) return;
  for (RagdollBone& bone : bones)
    if (Rigidbody* body = bone.body.Get())
      body->AddForce(impulse / total, ForceMode::VelocityChange);
}

void Ragdoll::Restore() {
  // Parents first, so each bone's rest pose is set under its parent's.
  for (RagdollBone& bone : bones) {
    Rigidbody* body = bone.body.Get();
    if (!body) continue;
    body->isKinematic = true;
    SceneObject& part = body->Object();
    part.SetLocalPosition(bone.restPosition);
    part.SetLocalRotation(bone.restRotation);
  }
}

bool Ragdoll::IsDynamic() const {
  for (const RagdollBone& bone : bones)
    if (const Rigidbody* body = bone.body.Get(); body && !body->isKinematic) return true;
  return false;
}

void Ragdoll::OnEnable() {
  Physics().AddRagdoll(*this);
}

void Ragdoll::OnDisable() {
  Physics().RemoveRagdoll(*this);
}

void Ragdoll::OnDestroy() {
  Physics().ForgetRagdoll(*this);
}

}  // namespace sky
