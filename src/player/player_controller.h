// Runs a level's play from the helicopter: holds the ammunition, loads a group into the cannon
// and fires it on release, counts the allies in play, takes the helicopter from platform to
// platform as each is cleared, ends the level when the boss platform is cleared, retries a
// platform when shots and allies run out, and starts the boss fight when the last shot lands.
// A scene singleton on the helicopter, beside AimLine and HeloController.
#pragma once

#include <cstdint>
#include <vector>

#include "core/mono_singleton.h"
#include "core/sound_cue.h"
#include "engine/data/template_ref.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"
#include "engine/scene/routine.h"
#include "level/player_view.h"

namespace sky {

class AimLine;
class DeployableAllyController;
class HeloController;
class ParticleEffect;
class PlatformController;

class PlayerController : public MonoSingleton<PlayerController, PlayerView> {
 public:
  // Tuning.
  int32_t ammoPerPhase = 3;  // shots added for each platform
  float reloadDelay = 1.0f;  // from an empty cannon to the next loaded group
  Ref<SceneObject> heloCamTarget;
  Ref<SceneObject> finalCamTarget;
  TypedTemplateRef<DeployableAllyController> deployableAllyPrefab;
  Ref<ParticleEffect> shootEffect;
  SoundCue shotSound{{"shot"}};  // the cannon fires a group

  // Run time.
  // FinalGroupLandedEvent: the view's, raised here.
  // A loaded group was fired.
  Event<> ShotEvent{"PlayerController.ShotEvent"};
  // The shots left changed (fired, added for a platform, given back on a retry).
  Event<int32_t> AmmoChangedEvent{"PlayerController.AmmoChangedEvent"};
  // A cleared platform is left for the next one.
  Event<> PlatformLeftEvent{"PlayerController.PlatformLeftEvent"};
  // The helicopter is over the boss platform with its shots.
  Event<> BossPlatformReachedEvent{"PlayerController.BossPlatformReachedEvent"};
  // Shots and allies ran out with enemies left; true on the boss platform.
  Event<bool> RetryStartedEvent{"PlayerController.RetryStartedEvent"};
  // The platform was rebuilt and its shots given back.
  Event<> PlatformResetEvent{"PlayerController.PlatformResetEvent"};
  Ref<SceneObject> reloadPoint;
  Ref<HeloController> helo;
  Ref<AimLine> aimLine;
  Ref<DeployableAllyController> deployableAlly;  // loaded in the cannon; none while empty
  Ref<PlatformController> activePlatform;
  Ref<DeployableAllyController> flyingAlly;  // the group fired last
  // Every group fired and not yet ended. A group cut to nothing at a gate ends before one fired
  // earlier lands, so the last shot's group is not always the last to come down.
  std::vector<Ref<DeployableAllyController>> groupsInFlight;
  bool canShoot = false;
  int32_t currentPlatformIndex = 0;
  float currentReloadDelay = 1.0f;
  int32_t currentAmmo = 3;
  int32_t currentAlly = 0;  // standing allies out of their pool plus groups in flight
  int32_t lastPlatformAmmo = 3;
  // How the level went, for its rating: platforms given their shots back, and shots brought
  // onto the boss platform from the platforms before it.
  int32_t retries = 0;
  int32_t sparedShots = 0;
  bool CanPlay = false;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  using Component::StartRoutine;

  PlatformController* GetActivePlatform() const override;
  void IncrementAlly() override;
  void DecrementAlly() override;
  // A group landed or was cut to zero; acts only for the final group on the boss platform.
  void DeployableAllyLanded(DeployableAllyController& ally);

 private:
  void Reload();
  void OnAim(Vec3 startPos, Vec3 endPos, float height);
  void LevelStart();
  void GoToNextPlatform();
  void GoToEnding();
  // The level start: the first platform, the doors, aiming and the first group.
  Routine StartRoutine();
  // A cleared platform: on to the next one with more shots.
  Routine PlatformChangeRoutine();
  // Shots and allies gone with enemies left: the same platform again.
  Routine ResetPlatformRoutine();
  // The platform at `index` of the level, or null with one warning line.
  PlatformController* PlatformAt(int32_t index);
  Wait Door(bool open, int door);
  // The `fight` trace line of the platform in play, won or lost, timed from its first landing
  // (on the boss platform from the final one).
  void TraceFight(bool won);
  // One warning per kind of missing piece, so a broken stage does not flood the log.
  void WarnOnce(uint32_t bit, const char* what);

  float doorWaitDelay = 0.25f;
  // The `lit` records of the shot trace line, two fields each; kept so a shot allocates once.
  std::vector<TraceValue> litTrace_;
  double fightStart_ = -1;  // game time of the fight's start; below 0 while none is on
  uint32_t warned_ = 0;
};

}  // namespace sky
