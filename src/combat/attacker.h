// The combat side of a standing ally: its reach, health, hit and cooldown, and the health bar the
// player's boss unit shows. The fight itself comes with the combat layer.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace sky {

class Animator;
class Image;
class Text;

class Attacker : public Component {
 public:
  float sphereRadius = 0;
  float health = 0;
  int32_t maxHp = 0;
  float damage = 0;
  float attackCooldown = 0;
  Ref<Animator> animator;
  float tempTimer = 0;
  bool isBoss = false;  // the player's boss unit: shows the health bar
  Ref<SceneObject> hpBarCradle;
  Ref<Image> hpBar;
  Ref<Text> hpText;
  Ref<SceneObject> healthBar;

  void Reflect(Fields& f) override;
};

}  // namespace sky
