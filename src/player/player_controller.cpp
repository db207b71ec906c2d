#include "player/player_controller.h"

#include "flow/game_manager.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"
#include "platform/data/field_limits.h"
#include "platform/data/fields.h"
#include "platform/fx/particle_effect.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/helo_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(PlayerController);

void PlayerController::Reflect(Fields& f) {
  f("ammoPerPhase", ammoPerPhase, Range(0, 1000));
  f("reloadDelay", reloadDelay, Range(0, 60));
  f("heloCamTarget", heloCamTarget);
  f("finalCamTarget", finalCamTarget);
  f("deployableAllyPrefab", deployableAllyPrefab);
  f("shootEffect", shootEffect);
}

void PlayerController::OnCreate() {
  MonoSingleton<PlayerController>::OnCreate();
}

// Until the routines land, the level start only brings the first platform into play.
void PlayerController::OnStart() {
  GameManager* game = GameManager::instance.Get();
  if (!game) return;
  game->LevelStartedEvent.Subscribe(this, &PlayerController::LevelStart);
}

void PlayerController::LevelStart() {
  const LevelManager* level = LevelManager::instance.Get();
  if (!level || level->levelPlatforms.empty()) return;
  activePlatform = level->levelPlatforms.front();
  if (PlatformController* platform = activePlatform.Get()) platform->Activate();
}

void PlayerController::OnUpdate() {}

PlatformController* PlayerController::GetActivePlatform() const {
  return activePlatform.Get();
}

void PlayerController::IncrementAlly() {
  ++currentAlly;
}

void PlayerController::DecrementAlly() {
  --currentAlly;
}

void PlayerController::DeployableAllyLanded(DeployableAllyController&) {}

}  // namespace sky
