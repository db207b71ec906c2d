#include "flow/game_manager.h"

#include "platform/data/fields.h"

namespace sky {

SKY_REGISTER_COMPONENT(GameManager);

void GameManager::Reflect(Fields& f) {
  Component::Reflect(f);
}
void GameManager::OnCreate() {
  MonoSingleton<GameManager>::OnCreate();
}
void GameManager::OnStart() {}
void GameManager::StartGame() {}
void GameManager::EndGame(bool) {}
void GameManager::NextStage() {}
void GameManager::RestartScene() {}
int GameManager::GetTotalStagePlayed() const {
  return 1;
}
int GameManager::RandomScene() {
  return 1;
}

}  // namespace sky
