// The player's controller on the helicopter: the single instance that the rest of the level
// finds the player by (the enemy counters turn to face its object). For now it only brings the
// first platform into play when the level starts; shots, reloads and the way from platform to
// platform are to come.
#pragma once

#include "core/mono_singleton.h"

namespace sky {

class PlatformController;

class PlayerController : public MonoSingleton<PlayerController> {
 public:
  Ref<PlatformController> activePlatform;  // the platform being played
  int currentPlatformIndex = 0;

  void OnStart() override;

 private:
  void LevelStart();
};

}  // namespace sky
