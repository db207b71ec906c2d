// The boss platform's indicator: hidden until the helicopter reaches the last platform, then
// pulsing in scale until the final group of allies lands.
#pragma once

#include "core/mono_singleton.h"
#include "engine/tween/tween_handle.h"

namespace sky {

class DeployAllIndicator : public MonoSingleton<DeployAllIndicator> {
 public:
  void OnCreate() override;
  void OnDestroy() override;

  void Show();
  // Only hides the object: the pulse keeps its phase for the next Show.
  void Hide();

 private:
  static constexpr float kPulseScale = 0.5f;
  static constexpr float kPulseSeconds = 0.5f;

  TweenHandle scaleTween;
};

}  // namespace sky
