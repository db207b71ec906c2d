// Told when a particle effect on the same scene object has come to rest: emission is over and
// its last particle has died. A component derives from it alongside Component.
#pragma once

namespace sky {

class ParticleStopListener {
 public:
  virtual ~ParticleStopListener() = default;
  virtual void OnParticleSystemStopped() = 0;
};

}  // namespace sky
