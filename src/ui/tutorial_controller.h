// The tutorial hint: a panel that appears a moment after the level starts and is gone for good
// once the player puts a finger on the screen.
#pragma once

#include "platform/scene/component.h"

namespace sky {

class PanelGroup;

class TutorialController : public Component {
 public:
  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void Show();

 private:
  static constexpr float kShowDelay = 2.5f;
  static constexpr float kDestroyDelay = 0.2f;

  void OnLevelStarted();

  Ref<PanelGroup> canvas;  // the panel group of this object
  bool isShown = false;
};

}  // namespace sky
