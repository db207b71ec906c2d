#include "engine/physics/capsule_collider.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(CapsuleCollider);

Collider::Shape CapsuleCollider::GetShape() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  return s;
}

void CapsuleCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("radius", radius, Range(0, kMaxSize));
  f("height", height, Range(0, kMaxSize));
}

}  // namespace sky
