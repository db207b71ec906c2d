// What a fighter finds within its reach: one query shared by allies and enemies, so both sides
// pick their victim the same way.
#pragma once

#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace sky {

// The first collider within `radius` of `self` on `layers` whose object holds a `Victim`, in
// the query's order; `hits` keeps everything the query found, for the caller's other checks.
template <class Victim>
Victim* FirstInReach(const Component& self, float radius, LayerMask layers,
                     std::vector<Collider*>& hits) {
  self.Physics().OverlapSphere(self.Object().Position(), radius, layers, hits);
  for (Collider* hit : hits)
    if (Victim* victim = hit->Object().GetComponent<Victim>()) return victim;
  return nullptr;
}

}  // namespace sky
