// The combat side of an enemy (and, through ChibiBoss, of the boss): every cooldown it strikes the
// first standing ally in reach; when its health runs out it shows its die effect, reports its
// enemy component to its platform once and is destroyed.
#pragma once

#include <vector>

#include "combat/melee.h"
#include "core/pool_recipe.h"
#include "engine/data/asset_ref.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace sky {

class Animator;
class Collider;
class EnemyController;

class Defender : public Component, public Melee {
 public:
  AssetRef<PoolRecipe> dieEffectRecipe;
  float sphereRadius = 0;
  float health = 0;
  float damage = 0;
  float attackCooldown = 0;
  Ref<Animator> animator;
  Ref<EnemyController> enemyCont;
  float tempTimer = 0;
  // Spelt as scene files and dumps name the field, letter for letter; not a typo to correct.
  bool isded = false;

  void Reflect(Fields& f) override;
  // The first-frame and per-frame steps; ChibiBoss extends both.
  void OnStart() override;
  void OnUpdate() override;

  // Lowers health; at 0 or below the unit dies (reported and destroyed only the first time).
  void TakeDamage(float damage);

 private:
  void ReachCheck();
  void ShowDieEffect();
  void ReportDeath();

  bool warnedNoPools_ = false;
};

}  // namespace sky
