// The boss unit of the boss platform: a Defender that keeps facing the player's boss unit, with a
// health bar that faces the player and drains slowly enough to watch.
#pragma once

#include <cstdint>

#include "combat/defender.h"

namespace sky {

class Image;
class Text;

class ChibiBoss : public Defender {
 public:
  Ref<SceneObject> hpBarCradle;
  Ref<Image> hpBar;
  Ref<Text> hpText;
  SoundCue roarSound{{"boss_roar"}};  // it appears on the boss platform
  Ref<SceneObject> lookTarget;        // set by the boss conversion to the player's boss unit
  int32_t maxHp = 0;                  // health on its first frame

  ChibiBoss() { deathSound = SoundCue{{"boss_death"}}; }

  // A full bar drains in 4 s.
  static constexpr float kBarDrainSpeed = 0.25f;

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  bool warnedNoPlayer_ = false;
};

}  // namespace sky
