#include "ui/camera_manager.h"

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
  vcamArr = {menuCam, gameCam, winCam, failCam, finalCam};
}

void CameraManager::OnStart() {}

void CameraManager::SetCam(CamType) {}

VirtualCamera* CameraManager::GetCam(CamType camType) const {
  const auto i = static_cast<size_t>(camType);
  return i < vcamArr.size() ? vcamArr[i].Get() : nullptr;
}

}  // namespace sky
