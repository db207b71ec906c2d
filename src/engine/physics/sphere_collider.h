// A sphere collision volume; its radius scales with the largest axis of the object's scale.
#pragma once

#include "engine/physics/collider.h"

namespace sky {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  Shape GetShape() const override;
  void Reflect(Fields& f) override;
};

}  // namespace sky
