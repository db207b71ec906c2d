// One hit of a line cast: which collider, where, its surface normal and how far along the line.
#pragma once

#include "engine/fwd.h"
#include "engine/scene/math.h"

namespace sky {

struct RaycastHit {
  Collider* collider = nullptr;  // valid for the rest of the frame
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;  // from the start of the line
};

}  // namespace sky
