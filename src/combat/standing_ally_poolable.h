// A standing ally: the pooled figure that lands on a platform and fights its enemies. It claims
// the nearest free enemy and walks to it; its Attacker does the fighting. Spikes kill it through
// GetSpiked; the class-wide switch holds every standing ally in place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/pool_recipe.h"
#include "core/standard_poolable.h"
#include "platform/data/asset_ref.h"
#include "platform/scene/math.h"

namespace sky {

class Animator;
class Attacker;
class EnemyController;
class PlatformController;
class Rigidbody;

class StandingAllyPoolable : public StandardPoolable {
 public:
  // Standing allies walk only while this is true; it survives scene loads.
  static inline bool alliesCanMove = true;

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
  void OnPoolLeave() override;
  void OnPoolReturn() override;

  // Removes the ally from play: a spike under it has fired.
  virtual void GetSpiked();
  // Hides every variant, then shows the one at `index`.
  void ChangeMesh(int32_t index);
  // Turns the figure into a ragdoll pushed by `dir` and spun (its Attacker died).
  void Regdol(Vec3 dir);
  void GetCollided(EnemyController& collidedEnemy);
};

}  // namespace sky
