// The boss unit of the boss platform: a Defender with a health bar that keeps facing the player's
// boss unit. The fight itself comes with the combat layer.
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
  Ref<SceneObject> lookTarget;  // set by the boss conversion to the player's boss unit
  int32_t maxHp = 0;            // health on its first frame

  void Reflect(Fields& f) override;
};

}  // namespace sky
