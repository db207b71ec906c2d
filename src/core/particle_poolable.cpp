#include "core/particle_poolable.h"

#include <vector>

#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(ParticlePoolable);

void ParticlePoolable::OnCreate() {
  particle = Object().GetComponentInChildren<ParticleEffect>(true);
  // Played on leaving the pool only, not whenever the object is activated.
  if (ParticleEffect* effect = particle.Get()) effect->playOnCreate = false;
  std::vector<ParticleEffect*> found;
  Object().GetComponentsInChildren(found, true);
  effects.assign(found.begin(), found.end());
}

void ParticlePoolable::OnPoolLeave() {
  for (const Ref<ParticleEffect>& ref : effects)
    if (ParticleEffect* effect = ref.Get()) effect->Play();
}

void ParticlePoolable::OnParticleSystemStopped() {
  Dispose();
}

}  // namespace sky
