// Shows a spinning rotor as the eye sees it: the blades while it turns slowly, a translucent
// blurred disc once it is fast, the two blended in between. It watches how fast `rotor` turns,
// whoever turns it, so it needs no word from the helicopter.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

class RotorBlur : public Component {
 public:
  // Tuning.
  Ref<SceneObject> rotor;  // the spinning object, whose MeshRenderer draws the blades
  Ref<SceneObject> disc;   // its blurred disc's object, with a translucent MeshRenderer
  float sharpSpeed = 90;   // degrees per second up to which only the blades show
  float blurSpeed = 360;   // degrees per second from which only the disc shows

  // Run time: 0 blades only, 1 disc only.
  float blur = 0;

  void Reflect(Fields& f) override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Show(float amount);

  Quat lastRotation_{1, 0, 0, 0};
  bool shown_ = false;  // Show has run once, so its state is on the renderers
};

}  // namespace sky
