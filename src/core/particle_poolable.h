// A pooled particle effect: plays when lent and gives itself back once its effect has come to
// rest, so borrowers never return it themselves.
#pragma once

#include <vector>

#include "core/standard_poolable.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/particle_stop_listener.h"

namespace sky {

class ParticlePoolable : public StandardPoolable, public ParticleStopListener {
 public:
  // The first effect on the object or its children, found on creation. Only an effect on this
  // same object reports its stop here.
  Ref<ParticleEffect> particle;
  // Every effect on the object or its children, found on creation and all played when lent.
  std::vector<Ref<ParticleEffect>> effects;

  void OnCreate() override;
  void OnPoolLeave() override;
  void OnParticleSystemStopped() override;
};

}  // namespace sky
