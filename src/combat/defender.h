// The combat side of an enemy (and, through ChibiBoss, of the boss): its reach, health and
// cooldown, the animation controller that receives its run and attack triggers, and the enemy
// component it reports to its platform when it dies. The fight itself comes with the combat layer.
#pragma once

#include "core/pool_recipe.h"
#include "platform/data/asset_ref.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace sky {

class Animator;
class EnemyController;

class Defender : public Component {
 public:
  AssetRef<PoolRecipe> dieEffectRecipe;
  float sphereRadius = 0;
  float health = 0;
  float damage = 0;
  float attackCooldown = 0;
  Ref<Animator> animator;
  Ref<EnemyController> enemyCont;
  float tempTimer = 0;
  bool isded = false;

  void Reflect(Fields& f) override;
};

}  // namespace sky
