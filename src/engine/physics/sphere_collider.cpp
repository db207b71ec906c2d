#include "engine/physics/sphere_collider.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(SphereCollider);

Collider::Shape SphereCollider::GetShape() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

void SphereCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("radius", radius, Range(0, kMaxSize));
}

}  // namespace sky
