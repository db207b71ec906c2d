/*
 * Keeps the cameras in an array indexed by CamType, so a switch is one pass that raises the chosen
 * camera's priority and lowers the others.
 */
#include "ui/camera_manager.h"

#include "flow/game_manager.h"
#include "platform/camera/virtual_camera.h"
#include "platform/data/fields.h"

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
  // The order must match the CamType values, since SetCam and GetCam use the enum as an index: Win
  // is 2, so winCam comes third.
  vcamArr = {menuCam, gameCam, winCam, failCam, finalCam};
}

void CameraManager::OnStart() {
  if (IsStray()) return;  // a duplicate on its way out switches nothing
  if (GameManager* game = GameManager::instance.Get())
    game->LevelStartedEvent.Bind(this, [self = this] { self->SetCam(CamType::Game); });
}

void CameraManager::SetCam(CamType camType) {
  // A type outside the array matches no index, which leaves all the cameras idle.
  for (size_t i = 0; i < vcamArr.size(); ++i)
    if (VirtualCamera* cam = vcamArr[i].Get())
      cam->priority = i == static_cast<size_t>(camType) ? kLivePriority : kIdlePriority;
}

VirtualCamera* CameraManager::GetCam(CamType camType) const {
  const auto i = static_cast<size_t>(camType);
  return i < vcamArr.size() ? vcamArr[i].Get() : nullptr;
}

}  // namespace sky
