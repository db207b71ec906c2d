// Inside the physics module only: a ragdoll's Bullet joints, one slot per bone. A slot holds a
// constraint only while both of its bodies are dynamic; the bodies list the joints on them, so a
// body that leaves the world takes its joints with it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace sky {
class Ragdoll;
}

namespace sky::detail {

struct BodyProxy;

// The constraint is built in the slot's own storage: a figure that falls makes its joints
// without the heap, however often it is lent again.
struct JointProxy {
  JointProxy() = default;
  JointProxy(const JointProxy&) = delete;
  JointProxy& operator=(const JointProxy&) = delete;
  ~JointProxy() { Destroy(); }

  template <class Constraint, class... A>
  Constraint& Make(A&&... a) {
    static_assert(sizeof(Constraint) <= sizeof(storage) && alignof(Constraint) <= 16);
    Destroy();
    auto* made = ::new (static_cast<void*>(storage)) Constraint(std::forward<A>(a)...);
    constraint = made;
    return *made;
  }
  void Destroy() {
    if (constraint) constraint->~btTypedConstraint();
    constraint = nullptr;
  }

  btTypedConstraint* constraint = nullptr;  // in `storage`, while it exists
  BodyProxy* parent = nullptr;              // the bodies it was made between, while it exists
  BodyProxy* child = nullptr;
  alignas(
      16) unsigned char storage[std::max(sizeof(btHingeConstraint), sizeof(btConeTwistConstraint))];
};

struct RagdollProxy {
  Ragdoll* ragdoll = nullptr;
  std::vector<std::unique_ptr<JointProxy>> joints;  // as the ragdoll's bones
  size_t slot = 0;
  int liveIndex = -1;
};

}  // namespace sky::detail
