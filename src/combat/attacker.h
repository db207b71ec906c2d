// The combat side of a standing ally: every cooldown it strikes the first enemy in reach, it dies
// when its health runs out (a ragdoll, back to its pool a second later), and as the player's boss
// unit it shows a health bar facing the player.
#pragma once

#include <cstdint>
#include <vector>

#include "combat/melee.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace sky {

class Animator;
class Collider;
class Image;
class StandingAllyPoolable;
class Text;

class Attacker : public Component, public Melee {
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

  // Seconds a dead ally lies as a ragdoll before it goes back to its pool.
  static constexpr float kReturnDelay = 1;
  // A full bar drains in 0.01 s.
  static constexpr float kBarDrainSpeed = 100;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  // Whether allies fight: while they are held still (the boss platform before its last landing)
  // they neither strike nor are struck, so nothing is decided before the boss fight.
  static bool InFight();

  // Lowers health; at 0 or below the ally collapses and is returned to its pool a second later.
  void TakeDamage(float damage);

 private:
  void ReachCheck();
  void ShowHealth();
  StandingAllyPoolable* FindAlly();
  Routine ReturnToPool(Ref<StandingAllyPoolable> ally);

  RoutineHandle returning_;  // the fallen ally's way back to its pool, while it runs
  bool warnedNoAlly_ = false;
  bool warnedNoPlayer_ = false;
};

}  // namespace sky
