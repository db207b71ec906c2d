// The tutorial hint: a panel that appears a moment after the level starts and stays until the
// player's first shot. That shot is kept in the settings store, so the hint teaches once: it
// never shows again on any stage, nor after a relaunch.
#pragma once

#include "engine/scene/component.h"

namespace sky {

class PanelGroup;

class TutorialController : public Component {
 public:
  // Non-zero once the player has fired a shot with the hint in play.
  static constexpr const char* tutorialSeenKey = "n_tutorialSeen";

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

  void Show();

 private:
  static constexpr float kShowDelay = 2.5f;
  static constexpr float kDestroyDelay = 0.2f;

  void OnLevelStarted();
  void OnShot();

  Ref<PanelGroup> canvas;  // the panel group of this object
  bool isShown = false;
};

}  // namespace sky
