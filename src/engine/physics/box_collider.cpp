#include "engine/physics/box_collider.h"

#include "engine/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(BoxCollider);

Collider::Shape BoxCollider::GetShape() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

void BoxCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  f("size", size, Range(0, kMaxSize));
}

}  // namespace sky
