// The stage's five virtual cameras by purpose: makes one of them live by priority and hands them
// out so others can set what they follow. It switches to the game camera when the level starts,
// to the final camera when the last group lands, and follows the helicopter's targets.
#pragma once

#include <array>

#include "core/mono_singleton.h"

namespace sky {

class VirtualCamera;

class CameraManager : public MonoSingleton<CameraManager> {
 public:
  enum class CamType { Menu = 0, Game = 1, Win = 2, Fail = 3, Final = 4 };

  Ref<SceneObject> mainCam;  // the scene's real camera, for reference only
  Ref<VirtualCamera> menuCam;
  Ref<VirtualCamera> gameCam;
  Ref<VirtualCamera> winCam;
  Ref<VirtualCamera> failCam;
  Ref<VirtualCamera> finalCam;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

  void SetCam(CamType camType);
  // None for a type outside the five.
  VirtualCamera* GetCam(CamType camType) const;

 private:
  static constexpr int kLivePriority = 50;
  static constexpr int kIdlePriority = 0;

  void Follow(CamType camType, const Ref<SceneObject>& target);
  void OnFinalGroupLanded();
  void OnRetryStarted(bool boss);

  std::array<Ref<VirtualCamera>, 5> vcamArr;
};

}  // namespace sky
