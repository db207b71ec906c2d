#include "hud/deploy_all_indicator.h"

#include "engine/scene/scene_object.h"
#include "engine/tween/tweens.h"

namespace sky {

SKY_REGISTER_COMPONENT(DeployAllIndicator);

void DeployAllIndicator::OnCreate() {
  MonoSingleton<DeployAllIndicator>::OnCreate();
  Hide();
}

void DeployAllIndicator::Show() {
  // Between the scale the object has now and the pulse scale, back and forth for as long as it
  // lives.
  scaleTween = Tweens().Scale(Object(), kPulseScale, kPulseSeconds).SetLoops(-1, LoopType::Yoyo);
  Object().SetActive(true);
}

void DeployAllIndicator::Hide() {
  Object().SetActive(false);
}

void DeployAllIndicator::OnDestroy() {
  if (scaleTween) scaleTween.Kill(false);
}

}  // namespace sky
