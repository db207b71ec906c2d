// A one-shot trap in a platform's aiming ring: the first standing ally that walks into its
// trigger sets it off, every standing ally within the kill sphere dies, and the spike shoots up
// and is gone two seconds later.
#pragma once

#include <vector>

#include "core/sound_cue.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

class StandingAllyPoolable;

class SpikeController : public Component {
 public:
  Ref<SceneObject> meshTransform;  // the visible spike, raised when the trap fires
  float killRadius = 0;
  LayerMask killMask;
  SoundCue fireSound{{"spike"}};  // the trap goes off
  bool isActive = true;           // armed

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  int standingAllyLayer_ = -1;                 // -1 while the layer table names no such layer
  static constexpr size_t kVictimRoom = 1024;  // three capped groups crowding one spike
  // Scratch shared by every spike: each fires once, so its own would grow for every spike.
  inline static std::vector<Collider*> hits_;
  inline static std::vector<Ref<StandingAllyPoolable>> spareVictims_;
};

}  // namespace sky
