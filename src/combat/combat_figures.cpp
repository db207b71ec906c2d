// What the platforms ask of the fighting figures, installed for them when the program starts.
#include "combat/attacker.h"
#include "combat/chibi_boss.h"
#include "combat/defender.h"
#include "combat/standing_ally_poolable.h"
#include "engine/anim/animator.h"
#include "engine/scene/scene_object.h"
#include "level/platform_figures.h"

namespace sky {

namespace {

// A boss unit hits harder the more it was merged from; below 200 health it keeps its own damage.
float BossDamage(int32_t hp, float own) {
  if (hp >= 300) return 30;
  if (hp >= 200) return 20;
  return own;
}

class CombatFigures final : public PlatformFigures {
 public:
  Animator* EnemyAnimator(const SceneObject& enemy) const override {
    const Defender* defender = enemy.GetComponentInChildren<Defender>(true);
    return defender ? defender->animator.Get() : nullptr;
  }

  void DisposeAlly(SceneObject& ally) const override {
    if (auto* poolable = ally.GetComponent<StandingAllyPoolable>()) poolable->Dispose();
  }

  bool MakePlayerBoss(SceneObject& unit, int32_t hp, float growth) const override {
    Attacker* attacker = unit.GetComponent<Attacker>();
    if (!attacker) return false;
    attacker->isBoss = true;
    attacker->health = static_cast<float>(hp);
    attacker->maxHp = hp;
    attacker->damage = BossDamage(hp, attacker->damage);
    attacker->sphereRadius *= growth;
    return true;
  }

  void ShowLook(StandardPoolable& unit, int32_t look) const override {
    if (auto* ally = dynamic_cast<StandingAllyPoolable*>(&unit)) ally->ChangeMesh(look);
  }

  bool ArmChibiBoss(SceneObject& boss, int32_t hp) const override {
    Defender* defender = boss.GetComponent<Defender>();
    if (!defender) return false;
    defender->health = static_cast<float>(hp);
    defender->damage = BossDamage(hp, defender->damage);
    return true;
  }

  void FaceUnit(SceneObject& boss, SceneObject& target) const override {
    if (ChibiBoss* chibi = boss.GetComponent<ChibiBoss>()) chibi->lookTarget = &target;
  }
};

const CombatFigures kFigures;
[[maybe_unused]] const bool kInstalled = (PlatformFigures::Install(kFigures), true);

}  // namespace

}  // namespace sky
