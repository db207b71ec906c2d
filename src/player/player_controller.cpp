#include "player/player_controller.h"

#include <string>

#include "combat/boss_controller.h"
#include "combat/standing_ally_poolable.h"
#include "core/logger.h"
#include "engine/data/enum_names.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/fx/particle_effect.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "level/gate_controller.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/helo_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(PlayerController);

namespace {

// The level and combat code find the player through its view.
[[maybe_unused]] const bool kFoundAsView =
    (PlayerView::SetFinder([]() -> PlayerView* { return PlayerController::instance.Get(); }), true);

// Each value is a separate bit of warned_, so one missing thing does not silence the message about
// another.
enum Missing : uint32_t {
  kNoLevel = 1u << 0,
  kNoPlatform = 1u << 1,
  kNoGroupTemplate = 1u << 2,
  kNoReloadPoint = 1u << 3,
  kNoHelicopter = 1u << 4,
  kNoAimLine = 1u << 5,
};

}  // namespace

void PlayerController::Reflect(Fields& f) {
  f("ammoPerPhase", ammoPerPhase, Range(0, 1000));
  f("reloadDelay", reloadDelay, Range(0, 60));
  f("heloCamTarget", heloCamTarget);
  f("finalCamTarget", finalCamTarget);
  f("deployableAllyPrefab", deployableAllyPrefab);
  f("shootEffect", shootEffect);
  f("shotSound", shotSound);
  // Run-time state, listed so the scene dump shows where a level stands.
  f("canShoot", canShoot);
  f("currentPlatformIndex", currentPlatformIndex, Range(0, 1000000));
  f("currentAmmo", currentAmmo, Range(0, 1000000));
  f("currentAlly", currentAlly, Range(-1000000, 1000000));
  f("lastPlatformAmmo", lastPlatformAmmo, Range(0, 1000000));
  f("retries", retries, Range(0, 1000000));
  f("sparedShots", sparedShots, Range(0, 1000000));
  f("CanPlay", CanPlay);
}

void PlayerController::OnCreate() {
  currentReloadDelay = reloadDelay;
  MonoSingleton<PlayerController, PlayerView>::OnCreate();
  if (IsStray()) return;
  helo = Ref<HeloController>(Object().GetComponent<HeloController>());
  aimLine = Ref<AimLine>(Object().GetComponent<AimLine>());
  currentAmmo = ammoPerPhase;
  lastPlatformAmmo = ammoPerPhase;
}

void PlayerController::OnStart() {
  AmmoChangedEvent.Raise(currentAmmo);
  if (GameManager* game = GameManager::instance.Get())
    game->LevelStartedEvent.Subscribe(this, &PlayerController::LevelStart);
  if (AimLine* aim = aimLine.Get()) {
    aim->AimEvent.Subscribe(this, &PlayerController::OnAim);
    reloadPoint = aim->startingPoint;
  } else {
    WarnOnce(kNoAimLine, "no AimLine on the helicopter; nothing can be aimed or fired");
  }
}

void PlayerController::OnUpdate() {
  const GameManager* game = GameManager::instance.Get();
  if (!game || !game->isLevelActive || !canShoot) return;
  // The delay runs only while the cannon is empty and a shot is left. With a reloadDelay of 0.5
  // and frames of 0.2 it goes 0.3, 0.1, -0.1, and the third frame reloads.
  if (!deployableAlly && currentAmmo >= 1) {
    currentReloadDelay -= Time().DeltaTime();
    if (currentReloadDelay < 0) Reload();
  }
  if (currentAmmo == 0)
    if (AimLine* aim = aimLine.Get()) aim->Disable();
}

PlatformController* PlayerController::GetActivePlatform() const {
  return activePlatform.Get();
}

// A launching group calls this once, however many figures it gathers later, and CleanUp makes the
// matching DecrementAlly call.
void PlayerController::IncrementAlly() {
  ++currentAlly;
}

void PlayerController::DecrementAlly() {
  --currentAlly;
  const PlatformController* platform = activePlatform.Get();
  // A retry needs all three: no ally left, no shot left and an enemy still standing. With a shot
  // in hand the player can go on, and with no enemies there is nothing to retry.
  if (currentAlly == 0 && currentAmmo == 0 && platform && platform->enemyCount >= 1)
    StartRoutine(ResetPlatformRoutine());
}

void PlayerController::DeployableAllyLanded(DeployableAllyController& ally) {
  // Gone groups count as ended too: nothing else would ever take them off.
  std::erase_if(groupsInFlight, [&ally](const Ref<DeployableAllyController>& group) {
    return !group || group.Get() == &ally;
  });
  PlatformController* platform = activePlatform.Get();
  if (platform && !platform->isBossPhase && fightStart_ < 0) fightStart_ = Time().Time();
  // The boss fight starts once the shots are spent and every group fired is down: allies that
  // landed after it started would stand beside it for ever, and no retry would come.
  if (!platform || !platform->isBossPhase || currentAmmo != 0 || !groupsInFlight.empty()) return;
  StandingAllyPoolable::alliesCanMove = true;
  BossController::bossCanAttack = true;
  fightStart_ = Time().Time();
  // The HUD and the cameras hear it too: the game panel and the indicator go, the final camera
  // takes over.
  FinalGroupLandedEvent.Raise();
  // The handlers may have changed what is active; the platform is looked up again.
  if (PlatformController* active = activePlatform.Get()) active->HideGates();
  if (AimLine* aim = aimLine.Get()) aim->Disable();
}

void PlayerController::Reload() {
  // Lets the shot effect play again; OnAim clears it, so it plays once per reload.
  CanPlay = true;
  // Reset before the checks below, so a reload that fails is tried again after a full delay, not
  // on every frame.
  currentReloadDelay = reloadDelay;
  SceneObject* prototype = deployableAllyPrefab.Prototype();
  if (!prototype) {
    WarnOnce(kNoGroupTemplate, "no deployableAllyPrefab; the cannon stays empty");
    return;
  }
  SceneObject* point = reloadPoint.Get();
  if (!point) {
    WarnOnce(kNoReloadPoint,
             "no reload point (the aim line's startingPoint); the cannon stays empty");
    return;
  }
  SceneObject& group = GetWorld().Instantiate(*prototype, point);
  group.SetLocalPosition(Vec3(0));
  group.SetLocalRotation(Quat(1, 0, 0, 0));
  deployableAlly = Ref<DeployableAllyController>(group.GetComponent<DeployableAllyController>());
}

void PlayerController::OnAim(Vec3 startPos, Vec3 endPos, float height) {
  DeployableAllyController* group = deployableAlly.Get();
  if (currentAmmo < 1 || !group) return;
  if (CanPlay) {
    if (ParticleEffect* effect = shootEffect.Get()) effect->Play();
    CanPlay = false;
  }
  flyingAlly = deployableAlly;
  groupsInFlight.push_back(deployableAlly);
  deployableAlly = {};
  group->Shoot(startPos, endPos, height);
  --currentAmmo;
  AmmoChangedEvent.Raise(currentAmmo);
  // The gates the aim line lit for this shot, so a trace can hold them against the group's
  // `gate` lines that follow.
  litTrace_.clear();
  if (const AimLine* aim = aimLine.Get()) {
    for (const Ref<GateController>& ref : aim->litGates) {
      const GateController* gate = ref.Get();
      if (!gate) continue;
      litTrace_.emplace_back("function", EnumName(gate->config.function));
      litTrace_.emplace_back("value", gate->config.value);
    }
  }
  TraceLine("shot", {{"platform", currentPlatformIndex},
                     {"ammo", currentAmmo},
                     {"x", static_cast<double>(endPos.x)},
                     {"z", static_cast<double>(endPos.z)},
                     {"lit", litTrace_.data(), litTrace_.size() / 2, 2}});
  shotSound.Play(*this);
  ShotEvent.Raise();
}

void PlayerController::LevelStart() {
  // The inner call, without arguments, builds the level's opening routine; the outer one takes
  // that routine and runs it.
  StartRoutine(StartRoutine());
}

void PlayerController::GoToNextPlatform() {
  TraceFight(true);
  StartRoutine(PlatformChangeRoutine());
}

void PlayerController::GoToEnding() {
  TraceFight(true);
  StandingAllyPoolable::alliesCanMove = false;
  if (GameManager* game = GameManager::instance.Get()) game->EndGame(true);
}

// Opens the level: left door, first platform, flight time, right door, and only then aiming and
// the first group. canShoot comes last, so OnUpdate cannot load the cannon before this routine
// has.
Routine PlayerController::StartRoutine() {
  co_await Door(true, static_cast<int>(HeloController::Door::Left));

  PlatformController* first = PlatformAt(0);
  if (!first) co_return;
  activePlatform = Ref<PlatformController>(first);
  first->Activate();
  first->PlatformClearedEvent.Subscribe(this, &PlayerController::GoToNextPlatform);
  if (HeloController* h = helo.Get()) h->SetOrbitCenter(first->Object());
  co_await Seconds(doorWaitDelay);

  co_await Door(true, static_cast<int>(HeloController::Door::Right));

  // The active platform is looked up again, since it may have changed or gone during the waits.
  if (PlatformController* active = activePlatform.Get())
    if (AimLine* aim = aimLine.Get()) aim->Enable(active->Object());
  Reload();
  canShoot = true;
}

Routine PlayerController::PlatformChangeRoutine() {
  PlatformLeftEvent.Raise();
  if (PlatformController* active = activePlatform.Get())
    active->PlatformClearedEvent.Unsubscribe(this, &PlayerController::GoToNextPlatform);
  if (AimLine* aim = aimLine.Get()) aim->Disable();
  // A group still in the cannon rides along hidden and is fired on the next platform.
  if (DeployableAllyController* group = deployableAlly.Get(); group && currentAmmo >= 1)
    group->Object().SetActive(false);
  co_await Door(false, static_cast<int>(HeloController::Door::Right));

  if (PlatformController* active = activePlatform.Get()) active->Deactivate();
  activePlatform = {};
  ++currentPlatformIndex;
  PlatformController* next = PlatformAt(currentPlatformIndex);
  if (!next) co_return;
  activePlatform = Ref<PlatformController>(next);
  // A group of the cleared platform that comes down now starts no fight here.
  fightStart_ = -1;
  next->Activate();
  if (HeloController* h = helo.Get()) h->SetOrbitCenter(next->Object());
  co_await Seconds(doorWaitDelay);

  co_await Door(true, static_cast<int>(HeloController::Door::Right));

  if (DeployableAllyController* group = deployableAlly.Get(); group && currentAmmo >= 1)
    group->Object().SetActive(true);
  if (PlatformController* active = activePlatform.Get())
    if (AimLine* aim = aimLine.Get()) aim->Enable(active->Object());
  if (!deployableAlly) Reload();
  canShoot = true;
  const int32_t carried = currentAmmo;
  currentAmmo += ammoPerPhase;
  lastPlatformAmmo = currentAmmo;
  AmmoChangedEvent.Raise(currentAmmo);

  PlatformController* active = activePlatform.Get();
  const LevelManager* level = LevelManager::instance.Get();
  if (!active || !level) co_return;
  if (static_cast<size_t>(currentPlatformIndex) + 1 == level->levelPlatforms.size()) {
    sparedShots = carried;
    active->PlatformClearedEvent.Subscribe(this, &PlayerController::GoToEnding);
    StandingAllyPoolable::alliesCanMove = false;
    BossPlatformReachedEvent.Raise();
  } else {
    active->PlatformClearedEvent.Subscribe(this, &PlayerController::GoToNextPlatform);
  }
}

Routine PlayerController::ResetPlatformRoutine() {
  if (AimLine* aim = aimLine.Get()) aim->Disable();
  const PlatformController* active = activePlatform.Get();
  const bool boss = active && active->isBossPhase;
  TraceFight(false);
  RetryStartedEvent.Raise(boss);
  if (boss) {
    co_await Seconds(1.5f);
    StandingAllyPoolable::alliesCanMove = false;
  }
  co_await Door(false, static_cast<int>(HeloController::Door::Right));
  co_await NextFrame();

  if (PlatformController* platform = activePlatform.Get()) platform->ResetPlatform();
  ++retries;
  currentAmmo = lastPlatformAmmo;
  TraceLine("retry",
            {{"platform", currentPlatformIndex}, {"ammo", currentAmmo}, {"retries", retries}});
  AmmoChangedEvent.Raise(currentAmmo);
  PlatformResetEvent.Raise();
  co_await Seconds(0.5f);

  co_await Door(true, static_cast<int>(HeloController::Door::Right));
  co_await NextFrame();

  if (PlatformController* platform = activePlatform.Get())
    if (AimLine* aim = aimLine.Get()) aim->Enable(platform->Object());
  if (!deployableAlly) Reload();
}

PlatformController* PlayerController::PlatformAt(int32_t index) {
  const LevelManager* level = LevelManager::instance.Get();
  if (!level) {
    WarnOnce(kNoLevel, "no LevelManager in the scene; there is no platform to play");
    return nullptr;
  }
  // An index out of range and an empty entry both give null. The lower bound is tested first, as a
  // negative index would turn into a huge unsigned one.
  PlatformController* platform =
      index >= 0 && static_cast<size_t>(index) < level->levelPlatforms.size()
          ? level->levelPlatforms[static_cast<size_t>(index)].Get()
          : nullptr;
  if (!platform)
    WarnOnce(kNoPlatform,
             ("no platform at index " + std::to_string(index) + " of the level").c_str());
  return platform;
}

// Without a helicopter the routine still takes the door's time, so the level keeps its rhythm.
Wait PlayerController::Door(bool open, int door) {
  HeloController* h = helo.Get();
  if (!h) {
    WarnOnce(kNoHelicopter, "no HeloController on the player's object; doors are skipped");
    // The same second as HeloController's doorDelay; the two have to change together.
    return Seconds(1);
  }
  const auto which = static_cast<HeloController::Door>(door);
  return open ? h->OpenDoor(which) : h->CloseDoor(which);
}

void PlayerController::TraceFight(bool won) {
  const PlatformController* active = activePlatform.Get();
  const double seconds = fightStart_ < 0 ? 0.0 : Time().Time() - fightStart_;
  fightStart_ = -1;
  TraceLine("fight", {{"platform", currentPlatformIndex},
                      {"boss", active && active->isBossPhase},
                      {"won", won},
                      {"seconds", seconds}});
}

void PlayerController::WarnOnce(uint32_t bit, const char* what) {
  // One bit covers every use of a warning, so for kNoPlatform only the first missing index is
  // logged.
  if (warned_ & bit) return;
  warned_ |= bit;
  Logger::Log(std::string("PlayerController: ") + what, Logger::LogLevel::Warning, &Object());
}

}  // namespace sky
