// The root of a floating platform of the level: it furnishes itself from its phase with a ground
// of the level's theme, its enemies, spikes and rings of gates, each kind under its own
// container, and shows or hides them together while the helicopter visits it. Play (handing out
// enemies, counting deaths, the boss fight and the retry) builds on the state set up here.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/pool_recipe.h"
#include "core/sound_cue.h"
#include "engine/anim/animator.h"
#include "engine/data/asset_ref.h"
#include "engine/data/checked_placement.h"
#include "engine/data/enum_names.h"
#include "engine/data/template_ref.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/services/random.h"
#include "level/gate_controller.h"
#include "level/level_phase.h"

namespace sky {

class Animator;
class EnemyController;
class EnemyCountController;
class StandingAllyPoolable;

class PlatformController : public Component, public CheckedPlacement {
 public:
  // The look of a level's platforms; the value indexes `platforms`.
  SKY_MEMBER_ENUM(Theme, Forest, Island, Roof);

  // Tuning.
  Vec3 firstLayerOffset{0};  // ring offsets from the centre, before the ring's yaw
  Vec3 secondLayerOffset{0};
  Vec3 thirdLayerOffset{0};
  TypedTemplateRef<GateController> gatePrefab;
  TypedTemplateRef<EnemyController> enemyPrefab;
  TemplateRef chibiBossPrefab;
  TemplateRef spikePrefab;
  std::vector<Ref<SceneObject>> platforms;  // ground objects by theme
  AssetRef<PoolRecipe> standingAllyRecipe;
  // How far from the centre a figure may stand on the flat top: the ground's radius less a
  // figure's width and the rim (a roof's parapet). The top is at the platform's own height.
  float standingRadius = 5.2f;
  SoundCue bossConvertSound{{"boss_convert"}};  // the allies merge into the player's boss unit

  // Run time.
  Event<> PlatformClearedEvent{"PlatformController.PlatformClearedEvent"};
  std::vector<Ref<EnemyController>> enemyList;  // enemies no ally has claimed
  Ref<SceneObject> enemyParent;
  Ref<SceneObject> gateParent;
  Ref<SceneObject> spikeParent;
  Ref<EnemyCountController> enemyCounter;
  // The game's own name, letter for letter; not a typo to correct.
  bool isFisrt = false;
  int32_t enemyCount = 0;
  bool isBossPhase = false;
  int32_t startingEnemyCount = 0;
  Ref<SceneObject> chibiBoss;
  // The game's own name, letter for letter; not a typo to correct.
  Ref<SceneObject> currrntPlayerBoss;

  void Reflect(Fields& f) override;
  void DeclareNeeds(Needs& needs) const override;
  void OnCreate() override;
  void OnStart() override;

  void InitAsRegularPhase(const LevelPhase& phase, const GateController::BaseGateSize& baseGateSize,
                          Theme theme);
  void InitAsBossPhase(const LevelPhase& phase, const GateController::BaseGateSize& baseGateSize,
                       Theme theme);
  // The boss platform's enemies, which run outwards from the centre; InitAsBossPhase calls it.
  void InitEnemies();
  // Shows or hides the enemies, gates, spikes and the counter, in that order.
  void Activate();
  void Deactivate();

  // Where a figure coming down at `point` stands: at the top's height, and folded back inside
  // the standing circle by as far as it came down beyond it (never past the centre).
  Vec3 LandingPoint(Vec3 point) const;
  // Where a step from `from` to `to` ends: a figure standing within the circle is held at its
  // rim, however far past it the step reaches. One standing elsewhere is not held.
  Vec3 StepOnTop(Vec3 from, Vec3 to) const;

  // Play: hands out the nearest unclaimed enemy within reach (squared distance below 1000) and
  // marks it claimed; none when there is none.
  EnemyController* RequestEnemy(Vec3 pos);
  // Takes a claimed enemy back (its ally died on a spike).
  void ReturnEnemy(EnemyController& enemy);
  // Counts an enemy of this platform dead; the one that takes the count to 0 clears it.
  void OnEnemyDeath(EnemyController& enemy);
  void HideGates();
  // Rebuilds the enemies (or the chibi boss) for a retry.
  void ResetPlatform();
  // The final-landing handler, subscribed on the first frame to the player's final group.
  // The game's own name, letter for letter; not a typo to correct.
  void BossSapwnPoint();
  // The player's boss unit from every standing ally in play; boss platform only.
  void PlayerBossSpawn();

  // In place, from the front: element i swaps with a uniform pick from [i, n).
  template <class T>
  static void Shuffle(std::vector<T>& list, sky::Random& random) {
    const int n = static_cast<int>(list.size());
    for (int i = 0; i + 1 < n; ++i) {
      const int j = random.Range(i, n);
      std::swap(list[i], list[j]);
    }
  }

 private:
  void SetUpTheme(Theme theme);
  void SetUpSpikes(const LevelPhase& phase);
  void SetUpGates(const LevelPhase& phase, const GateController::BaseGateSize& baseGateSize);
  void LayOutRing(std::vector<GateController::GateConfig> ring, Vec3 offset,
                  const GateController::BaseGateSize& baseGateSize);
  void ShowEnemyCount();
  // `count` enemies in the disc around the centre, each given `trigger` when it is not null.
  void PlaceRegularEnemies(int32_t count, AnimParameter trigger);
  // The enemy container's children that are enemies (the chibi boss among them).
  void DestroyEnemies();
  void SpawnChibiBoss(const SceneObject& prototype, int32_t hp);
  void LookAtPlayerBoss();
  void GrowToBossSize(SceneObject& unit);
  // The in-game panel comes back when the platform is cleared or retried.
  void AnnounceSettled();
  // The enemy's animation controller (its defender's), or null.
  static Animator* EnemyAnimator(const EnemyController& enemy);
  SceneObject& MakeContainer(const char* name);
  void OnEnemyCollided(EnemyController* enemy, StandingAllyPoolable& ally);
  void SetContainersActive(bool active);

  LevelPhase bossPhase_;  // as handed to InitAsBossPhase
  // The allies the last final landing merged into the player's unit (0 when none was made),
  // for its `boss` trace line.
  int32_t mergedAllies_ = 0;
};

}  // namespace sky
