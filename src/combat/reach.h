// What a fighter finds within its reach: one query shared by allies and enemies, so both sides
// pick their victim the same way.
#pragma once

#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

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
