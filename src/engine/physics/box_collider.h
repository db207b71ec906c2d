// A box collision volume, `size` edge lengths along the object's axes, scaled per axis.
#pragma once

#include "engine/physics/collider.h"

namespace sky {

class BoxCollider : public Collider {
 public:
  Vec3 size{1};

  Shape GetShape() const override;
  void Reflect(Fields& f) override;
};

}  // namespace sky
