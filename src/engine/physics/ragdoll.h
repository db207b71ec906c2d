// A figure's ragdoll: each bone a rigid body with a capsule, joined to its parent bone by a
// limited joint. Kinematic, the bones follow their objects (the animator poses them); dynamic,
// physics moves them and the joints hold them together. Back to kinematic, every bone returns to
// the local pose it had at rest, so a pooled figure comes back whole.
//
// The bone list is data (a rig builds it, a copy keeps it with its references remapped); a bone's
// joint only acts while both its body and its parent's body are dynamic.
#pragma once

#include <span>
#include <vector>

#include "engine/data/checked_values.h"
#include "engine/fwd.h"
#include "engine/physics/ragdoll_joint.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

namespace detail {
struct RagdollProxy;
}

// One bone: its body, the body it hangs from (none for the root), its joint there, and its
// object's local pose at rest (Build takes it from the objects; data that lists bones itself
// gives it).
struct RagdollBone {
  Ref<Rigidbody> body;
  Ref<Rigidbody> connectedBody;
  RagdollJoint joint;
  Vec3 restPosition{0};
  Quat restRotation{1, 0, 0, 0};

  void Reflect(Fields& f);
};

class Ragdoll : public Component, public CheckedValues {
 public:
  std::vector<RagdollBone> bones;  // parents before their children

  // Gives each named descendant a kinematic body and capsule on `layer` (its own layer when
  // negative) and joins it to its parent bone; bones whose objects are missing are skipped. The
  // objects' current local poses are the rest pose. Replaces any bones built before.
  void Build(std::span<const RagdollBoneSpec> specs, int layer = -1);

  // Dynamic: physics takes the bones from where they are now. Kinematic: they go back to rest.
  void SetDynamic(bool dynamic);
  // Makes the bones dynamic and gives the whole figure `impulse` (mass times velocity), shared by
  // mass so that every bone starts with the same velocity.
  void Collapse(Vec3 impulse);
  // Kinematic again, at rest.
  void Restore();
  // True while any bone's body is dynamic (also when code switched one directly).
  bool IsDynamic() const;

  void Reflect(Fields& f) override;
  void Validate(Problems& problems) const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics;
  detail::RagdollProxy* proxy_ = nullptr;
  detail::RagdollProxy* parked_ = nullptr;  // kept while disabled, joints and all
};

}  // namespace sky
