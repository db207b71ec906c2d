// How a ragdoll bone hangs from its parent, and what a rig says about each bone, as plain data:
// rigs describe their bones with these and Ragdoll::Build turns them into bodies and joints.
#pragma once

#include <string>

#include "engine/data/enum_names.h"
#include "engine/fwd.h"
#include "engine/scene/math.h"

namespace sky {

// ConeTwist: the bone swings within a cone about `axis` and twists about it (shoulders, necks).
// Hinge: the bone turns about `axis` only, between `low` and `high` (knees, elbows).
SKY_ENUM(JointKind, ConeTwist, Hinge);

// A joint at the bone's origin, in the bone's frame at rest. Angles in degrees.
struct RagdollJoint {
  JointKind kind = JointKind::ConeTwist;
  Vec3 axis{0, 1, 0};  // cone: the bone's length, parent to tip; hinge: the turning axis
  float swing = 45;    // cone: the largest angle between `axis` and its rest direction
  float twist = 20;    // cone: the largest turn about `axis`, either way
  // Hinge: the turn about `axis` (right-handed, as AngleAxis) away from rest, low <= high.
  float low = -90;
  float high = 0;

  void Reflect(Fields& f);
  // Empty when sound; otherwise what is wrong, for a check message.
  std::string Problem() const;
};

// One bone as a rig describes it: the part object's name, the bone it hangs from (empty for
// the root bone), the capsule about it along its local y, and its mass.
struct RagdollBoneSpec {
  std::string name;
  std::string parent;
  Vec3 center{0};
  float radius = 0.1f;
  float height = 0.2f;  // end to end, caps included
  float mass = 1;
  RagdollJoint joint;
};

}  // namespace sky
