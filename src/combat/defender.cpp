#include "combat/defender.h"

#include "combat/attacker.h"
#include "combat/reach.h"
#include "core/logger.h"
#include "core/pooling_manager.h"
#include "engine/anim/animator.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/haptics.h"
#include "level/enemy_controller.h"
#include "level/platform_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(Defender);

void Defender::Reflect(Fields& f) {
  f("dieEffectRecipe", dieEffectRecipe);
  f("sphereRadius", sphereRadius, NonNegative().Max(1000));
  f("health", health, NonNegative().Max(1e6));
  f("damage", damage, NonNegative().Max(1e6));
  f("attackCooldown", attackCooldown, NonNegative().Max(3600));
  f("animator", animator);
  f("enemyCont", enemyCont);
  ReflectMelee(f);
  // Run-time state, listed so the scene dump shows where a fight stands.
  f("tempTimer", tempTimer, Range(-3600, 3600));
  f("isded", isded);
}

void Defender::OnStart() {
  tempTimer = attackCooldown;
}

void Defender::OnUpdate() {
  if (tempTimer > 0) {
    tempTimer -= Time().DeltaTime();
    return;
  }
  ReachCheck();
}

void Defender::ReachCheck() {
  tempTimer = attackCooldown;
  const Vec3 at = Object().Position();
  Attacker* victim = FirstInReach<Attacker>(*this, sphereRadius, opponentLayers);
  // Held allies are no opponents: they count as anything else in reach.
  if (!Attacker::InFight()) victim = nullptr;
  Animator* anim = animator.Get();
  if (victim) {
    if (anim) anim->SetTrigger(Animator::kAttack);
    punchSound.Play(*this);
    victim->TakeDamage(damage);
    return;
  }
  // Anything else in reach, on any layer, resets the trigger; once is the same as once each.
  if (anim && Physics().AnyOverlap(at, sphereRadius, kAllLayers))
    anim->ResetTrigger(Animator::kAttack);
}

void Defender::TakeDamage(float hit) {
  health -= hit;
  if (health > 0) {
    hitSound.Play(*this);
    return;
  }
  ShowDieEffect();
  Haptics().Impact(HapticStrength::Light);
  if (isded) return;
  // Destruction waits for the end of the frame: later hits this frame must not report again.
  isded = true;
  deathSound.Play(*this);
  ReportDeath();
  Destroy(Object());
}

void Defender::ShowDieEffect() {
  PoolingManager* pools = PoolingManager::instance.Get();
  if (!pools) {
    if (!warnedNoPools_)
      Logger::Log("Defender on " + Name() + ": no PoolingManager; no die effect shown",
                  Logger::LogLevel::Warning, &Object());
    warnedNoPools_ = true;
    return;
  }
  // The pool says itself when it has nothing for the recipe.
  if (StandardPoolable* effect = pools->Request(dieEffectRecipe))
    effect->Object().SetPosition(Object().Position() + Vec3(0, 1, 0));
}

void Defender::ReportDeath() {
  // Logged once: the death is reported (or not) only the first time.
  PlatformController* platform = Object().GetComponentInParent<PlatformController>();
  EnemyController* enemy = enemyCont.Get();
  if (!platform || !enemy) {
    Logger::Log("Defender on " + Name() +
                    (platform ? ": no enemyCont; its death is not counted"
                              : ": no PlatformController above it; its death is not counted"),
                Logger::LogLevel::Warning, &Object());
    return;
  }
  platform->OnEnemyDeath(*enemy);
}

}  // namespace sky
