// A standing ally: the pooled figure that lands on a platform and fights its enemies. It claims
// the nearest free enemy and walks to it; its Attacker does the fighting. Spikes kill it through
// GetSpiked; the class-wide switch holds every standing ally in place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/hidden_parts.h"
#include "core/pool_recipe.h"
#include "core/standard_poolable.h"
#include "engine/data/asset_ref.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"
#include "flow/play_switches.h"

namespace sky {

class Animator;
class Attacker;
class Collider;
class EnemyController;
class PlatformController;
class Ragdoll;
class Rigidbody;

class StandingAllyPoolable : public StandardPoolable {
 public:
  // Standing allies walk only while this is true; it survives scene loads.
  static inline bool& alliesCanMove = PlaySwitches::alliesCanMove;

  // Nearer than this (squared) to where it heads, an ally holds still.
  static constexpr float kDeadZone = 0.05f;
  // On the boss platform allies stop walking this near the centre.
  static constexpr float kBossStopDistance = 5.25f;
  // The no-target circle's radius, as a share of the aim line's inner radius.
  static constexpr float kInnerCircleShare = 0.7f;
  static constexpr float kSearchRadius = 100;
  static constexpr float kRagdollPush = 1000;
  static constexpr float kRagdollSpin = 10000;

  // Tuning.
  Ref<SceneObject> effectRoot;  // the die effect shows 1 unit above it
  AssetRef<PoolRecipe> dieEffect;
  float speed = 0;  // walking speed, world units per second
  Ref<Attacker> attacker;
  std::vector<Ref<SceneObject>> mutantList;  // the figure's variants; 0 is the plain figure

  // Run time.
  Ref<PlatformController> activePlatform;
  Ref<EnemyController> targetEnemy;
  const float requestDelay = 0.5f;  // period of the fallback enemy search
  float currentRequestDelay = 0;
  const float xTimer = 1.0f;  // period of the re-claim on regular platforms
  float timer = 1.0f;
  Ref<Animator> animator;           // of the variant shown
  std::vector<Ref<Rigidbody>> rbs;  // the ragdoll's bones
  bool idling = false;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnPoolLeave() override;
  void OnPoolReturn() override;
  void OnPoolSettle() override;
  bool OnPoolHide() override;
  void OnPoolShow() override;
  // Shows the look at `look` on an ally waiting in its pool, for a landing to come (a pool's
  // dressing before it prepares the ally).
  static void DressForLanding(StandardPoolable& ally, int32_t look);

  // Removes the ally from play: a spike under it has fired.
  virtual void GetSpiked();
  // Hides every variant, then shows the one at `index`.
  void ChangeMesh(int32_t index);
  // Turns the figure into a ragdoll pushed by `dir` and spun (its Attacker died).
  // The game's own name, letter for letter; not a typo to correct.
  void Regdol(Vec3 dir);
  void GetCollided(EnemyController& collidedEnemy);
  // Claims the nearest free enemy of the platform.
  void RequestEnemy();
  // Fallback: any enemy within the search radius.
  void GetEnemy();
  // The target's collided event: another ally took it.
  void OnEnemyCollided(StandingAllyPoolable& collidedAlly);
  void OnPlatformCleared();

 private:
  // What the ally could not find; each is logged once per ally.
  enum Missing : uint8_t {
    kNoPlayer = 1,
    kNoPlatform = 2,
    kNoListHolder = 4,
    kNoAimLine = 8,
    kNoPools = 16
  };
  // What the template gave the fight, put back each time the ally is lent again.
  struct FightStart {
    float health = 0;
    int32_t maxHp = 0;
    float damage = 0;
    float sphereRadius = 0;
  };

  // The first animator on the object or its active children (the variant shown), kept.
  Animator* LookUpAnimator();
  // Undoes what a death or the boss conversion left: health and reach, bar, bones and size.
  void RestoreFromTemplate();
  // The looks shown now, one bit each.
  uint32_t ShownLooks() const;
  // Puts the ragdolls of `looks` back at rest (and every bone still, for every look).
  void RestPose(uint32_t looks);
  void WarnOnce(Missing what, const char* message);
  void SetBonesLive(bool live);

  FightStart fightStart_;
  // Every variant's ragdoll, found once, with the index of the look it belongs to (-1: none).
  struct LookRagdoll {
    int look;
    Ref<Ragdoll> ragdoll;
  };
  std::vector<LookRagdoll> ragdolls_;
  // The looks whose figures may be off their rest pose: shown (so animated) or fallen since the
  // last rest. Only those are put back bone by bone when the ally settles in its pool.
  static constexpr uint32_t kEveryLook = ~0u;
  uint32_t posedLooks_ = kEveryLook;
  bool bonesLive_ = true;
  // The bones' colliders. A living figure's bones touch nothing (their layer meets only the
  // ground, and no one looks for them), so they stay out of the physics world until it falls:
  // hundreds of animated figures then cost physics nothing.
  std::vector<Ref<Collider>> boneColliders_;
  // What a hidden return switched off: the figure's own and its shown look's components, and
  // the bar.
  HiddenParts hidden_;
  // The look ChangeMesh last showed, the only one on since; none until it first runs. A hidden
  // return of a whole platform then reads one look, not every one.
  Ref<SceneObject> shownLook_;
  Ref<SceneObject> hiddenBar_;
  bool haveFightStart_ = false;
  uint8_t warned_ = 0;
  bool counted_ = false;  // took part in the player's ally count when it left the pool
  Ref<PlatformController> clearedSource_;  // the platform whose cleared event is subscribed
  EventToken clearedToken_;                // and the subscription there
  // Scratch of the fallback search, one for every ally: it grows once for the whole game.
  inline static std::vector<Collider*> found_;
};

}  // namespace sky
