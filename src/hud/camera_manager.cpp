#include "hud/camera_manager.h"

#include "engine/camera/virtual_camera.h"
#include "engine/data/fields.h"
#include "flow/game_manager.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(CameraManager);

void CameraManager::Reflect(Fields& f) {
  f("mainCam", mainCam);
  f("menuCam", menuCam);
  f("gameCam", gameCam);
  f("winCam", winCam);
  f("failCam", failCam);
  f("finalCam", finalCam);
}

void CameraManager::OnCreate() {
  MonoSingleton<CameraManager>::OnCreate();
  vcamArr = {menuCam, gameCam, winCam, failCam, finalCam};
}

void CameraManager::OnStart() {
  if (IsStray()) return;  // a duplicate on its way out switches nothing
  if (GameManager* game = GameManager::instance.Get())
    game->LevelStartedEvent.Bind(this, [self = this] { self->SetCam(CamType::Game); });
  PlayerController* player = PlayerController::instance.Get();
  if (!player) return;
  Follow(CamType::Game, player->heloCamTarget);
  Follow(CamType::Fail, player->heloCamTarget);
  Follow(CamType::Win, player->finalCamTarget);
  Follow(CamType::Final, player->finalCamTarget);
  player->FinalGroupLandedEvent.Subscribe(this, &CameraManager::OnFinalGroupLanded);
  player->RetryStartedEvent.Subscribe(this, &CameraManager::OnRetryStarted);
}

void CameraManager::Follow(CamType camType, const Ref<SceneObject>& target) {
  if (VirtualCamera* cam = GetCam(camType)) cam->follow = target;
}

void CameraManager::OnFinalGroupLanded() {
  SetCam(CamType::Final);
  // A boss fight lost from here is watched from the final framing too.
  if (const PlayerController* player = PlayerController::instance.Get())
    Follow(CamType::Fail, player->finalCamTarget);
}

void CameraManager::OnRetryStarted(bool boss) {
  // A boss platform retried goes back to the helicopter's view of it.
  if (boss) SetCam(CamType::Game);
}

void CameraManager::SetCam(CamType camType) {
  for (size_t i = 0; i < vcamArr.size(); ++i)
    if (VirtualCamera* cam = vcamArr[i].Get())
      cam->priority = i == static_cast<size_t>(camType) ? kLivePriority : kIdlePriority;
}

VirtualCamera* CameraManager::GetCam(CamType camType) const {
  const auto i = static_cast<size_t>(camType);
  return i < vcamArr.size() ? vcamArr[i].Get() : nullptr;
}

}  // namespace sky
