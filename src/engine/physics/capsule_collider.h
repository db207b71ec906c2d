// A capsule collision volume along the object's y axis: `height` end to end (caps included),
// never shorter than a sphere of `radius`. Height scales with y, radius with the larger of x, z.
#pragma once

#include "engine/physics/collider.h"

namespace sky {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;

  Shape GetShape() const override;
  void Reflect(Fields& f) override;
};

}  // namespace sky
