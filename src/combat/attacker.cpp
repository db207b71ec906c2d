#include "combat/attacker.h"

#include "combat/defender.h"
#include "combat/health_display.h"
#include "combat/reach.h"
#include "combat/standing_ally_poolable.h"
#include "core/logger.h"
#include "engine/anim/animator.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/random.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace sky {

SKY_REGISTER_COMPONENT(Attacker);

void Attacker::Reflect(Fields& f) {
  f("sphereRadius", sphereRadius, NonNegative().Max(1000));
  f("health", health, Range(0, 1e6));
  f("maxHp", maxHp, Range(0, 100000000));
  f("damage", damage, Range(0, 1e6));
  f("attackCooldown", attackCooldown, Range(0, 3600));
  f("animator", animator);
  f("isBoss", isBoss);
  f("hpBarCradle", hpBarCradle);
  f("hpBar", hpBar);
  f("hpText", hpText);
  f("healthBar", healthBar);
  ReflectMelee(f);
  // Run-time state, listed so the scene dump shows where a fight stands.
  f("tempTimer", tempTimer, Range(-3600, 3600));
}

void Attacker::OnCreate() {
  // Once per pooled object: an ally lent out again goes on with the countdown it had.
  tempTimer = attackCooldown;
}

void Attacker::OnStart() {
  if (StandingAllyPoolable* ally = FindAlly()) animator = ally->animator;
}

void Attacker::OnUpdate() {
  // A held ally waits out the hold with its countdown where it was.
  if (InFight()) {
    if (tempTimer > 0)
      tempTimer -= Time().DeltaTime();
    else
      ReachCheck();
  }
  if (isBoss) ShowHealth();
}

bool Attacker::InFight() {
  return StandingAllyPoolable::alliesCanMove;
}

void Attacker::ReachCheck() {
  tempTimer = attackCooldown;
  const Vec3 at = Object().Position();
  Defender* victim = FirstInReach<Defender>(*this, sphereRadius, opponentLayers);
  // Without a victim the check still answers to anything in reach, on any layer, with "Run".
  if (!victim && !Physics().AnyOverlap(at, sphereRadius, kAllLayers)) return;
  // The variant shown may have changed since the last check; nothing below changes it, so one
  // lookup and one "Run" stand for the walk's one per collider before the victim.
  animator = Object().GetComponentInChildren<Animator>();
  Animator* anim = animator.Get();
  if (!victim) {
    if (anim) anim->SetTrigger(Animator::kRun);
    return;
  }
  if (anim) {
    anim->SetInteger(Animator::kAttackIndex, Random().Range(0, Animator::kAttackVariants));
    anim->SetTrigger(Animator::kAttack);
    anim->ResetTrigger(Animator::kRun);
  }
  punchSound.Play(*this);
  victim->TakeDamage(damage);
}

void Attacker::ShowHealth() {
  if (SceneObject* bar = healthBar.Get()) bar->SetActive(true);
  if (!FacePlayer(hpBarCradle.Get()) && !warnedNoPlayer_) {
    warnedNoPlayer_ = true;
    Logger::Log("Attacker on " + Name() + ": no PlayerController; the health bar does not turn",
                Logger::LogLevel::Warning, &Object());
  }
  DrainBar(hpBar.Get(), HealthShare(health, maxHp), kBarDrainSpeed * Time().DeltaTime());
  if (Text* text = hpText.Get()) text->text = health <= 0 ? "0" : FormatHealth(health);
}

void Attacker::TakeDamage(float hit) {
  const bool wasAlive = health > 0;
  health -= hit;
  if (health > 0) {
    hitSound.Play(*this);
    return;
  }
  StandingAllyPoolable* ally = FindAlly();
  if (!ally) return;
  // Blows on the fallen body fell nothing more.
  if (wasAlive) deathSound.Play(*this);
  ally->Regdol(kUp * 0.1f);
  // One return at a time: a later blow's would end after it and be stopped by it, so it is not
  // made (each is a coroutine frame, and a fallen body is struck many times).
  if (!GetScene().IsRunning(returning_))
    returning_ = StartRoutine(ReturnToPool(Ref<StandingAllyPoolable>(ally)));
}

StandingAllyPoolable* Attacker::FindAlly() {
  StandingAllyPoolable* ally = Object().GetComponentInParent<StandingAllyPoolable>();
  if (!ally && !warnedNoAlly_) {
    warnedNoAlly_ = true;
    Logger::Log("Attacker on " + Name() +
                    ": no StandingAllyPoolable on it or an ancestor; it cannot take its animator "
                    "or fall and return to a pool",
                Logger::LogLevel::Warning, &Object());
  }
  return ally;
}

Routine Attacker::ReturnToPool(Ref<StandingAllyPoolable> ally) {
  co_await Seconds(kReturnDelay);
  if (StandingAllyPoolable* a = ally.Get()) a->Dispose();
}

}  // namespace sky
