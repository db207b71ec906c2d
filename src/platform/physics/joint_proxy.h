// Inside the physics module only: a ragdoll's Bullet joints, one slot per bone. A slot holds a
// constraint only while both of its bodies are dynamic; the bodies list the joints on them, so a
// body that leaves the world takes its joints with it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace sky {
class Ragdoll;
}

namespace sky::detail {

struct BodyProxy;

struct JointProxy {
  std::unique_ptr<btTypedConstraint> constraint;
  BodyProxy* parent = nullptr;  // the bodies it was made between, while it exists
  BodyProxy* child = nullptr;
};

struct RagdollProxy {
  Ragdoll* ragdoll = nullptr;
  std::vector<std::unique_ptr<JointProxy>> joints;  // as the ragdoll's bones
  size_t slot = 0;
  int liveIndex = -1;
};

}  // namespace sky::detail
