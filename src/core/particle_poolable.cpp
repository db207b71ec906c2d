#include "core/particle_poolable.h"

#include <vector>

#include "platform/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(ParticlePoolable);

void ParticlePoolable::OnCreate() {
  particle = Object().GetComponentInChildren<ParticleEffect>(true);
  // Played on leaving the pool only, not whenever the object is activated.
  if (ParticleEffect* effect = particle.Get()) effect->playOnCreate = false;
}

void ParticlePoolable::OnPoolLeave() {
  std::vector<ParticleEffect*> effects;
  Object().GetComponentsInChildren(effects, true);
  for (ParticleEffect* effect : effects) effect->Play();
}

void ParticlePoolable::OnParticleSystemStopped() {
  Dispose();
}

}  // namespace sky
