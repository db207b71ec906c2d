// What a fighter finds within its reach: one query shared by allies and enemies, so both sides
// pick their victim the same way.
#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace sky {

// The first collider within `radius` of `self` on `layers` whose object holds a `Victim`, in
// the sphere query's order. The query stops there: a fighter in a dense crowd reads no more of
// it than one in a sparse one.
template <class Victim>
Victim* FirstInReach(const Component& self, float radius, LayerMask layers) {
  const Collider* hit = self.Physics().FirstOverlap(
      self.Object().Position(), radius, layers,
      [](const Collider& c) { return c.Object().template GetComponent<Victim>() != nullptr; });
  return hit ? hit->Object().template GetComponent<Victim>() : nullptr;
}

}  // namespace sky
