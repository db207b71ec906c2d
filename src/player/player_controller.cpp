#include "player/player_controller.h"

#include "flow/game_manager.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(PlayerController);

void PlayerController::OnStart() {
  if (GameManager* game = GameManager::instance.Get())
    game->LevelStartedEvent.Subscribe(this, &PlayerController::LevelStart);
}

void PlayerController::LevelStart() {
  const LevelManager* level = LevelManager::instance.Get();
  if (!level || level->levelPlatforms.empty()) return;
  currentPlatformIndex = 0;
  activePlatform = level->levelPlatforms.front();
  if (PlatformController* platform = activePlatform.Get()) platform->Activate();
}

}  // namespace sky
