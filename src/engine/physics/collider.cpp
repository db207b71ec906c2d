#include "engine/physics/collider.h"

#include "engine/data/fields.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace sky {

Rigidbody* Collider::AttachedRigidbody() const {
  for (const SceneObject* o = &Object(); o; o = o->Parent())
    for (Component* c : o->Components())
      if (auto* body = dynamic_cast<Rigidbody*>(c); body && body->proxy_) return body;
  return nullptr;
}

void Collider::Reflect(Fields& f) {
  f("center", center, kWorldPosition);
  f("isTrigger", isTrigger);
}

void Collider::OnEnable() {
  Physics().AddCollider(*this);
}

void Collider::OnDisable() {
  Physics().RemoveCollider(*this);
}

void Collider::OnDestroy() {
  Physics().ForgetCollider(*this);
}

}  // namespace sky
