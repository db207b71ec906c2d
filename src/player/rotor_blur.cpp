#include "player/rotor_blur.h"

#include <algorithm>
#include <cmath>

#include "engine/data/fields.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(RotorBlur);

void RotorBlur::Reflect(Fields& f) {
  f("rotor", rotor);
  f("disc", disc);
  f("sharpSpeed", sharpSpeed, NonNegative().Max(100000));
  f("blurSpeed", blurSpeed, NonNegative().Max(100000));
  f("blur", blur, Range(0, 1));
}

void RotorBlur::OnStart() {
  if (const SceneObject* r = rotor.Get()) lastRotation_ = r->LocalRotation();
  Show(blur);
}

void RotorBlur::OnLateUpdate() {
  const SceneObject* r = rotor.Get();
  const float dt = Time().DeltaTime();
  // A stopped clock says nothing of the speed: the rotor keeps the look it had.
  if (!r || dt <= 0) return;
  const Quat now = r->LocalRotation();
  const float cosHalf = std::min(std::abs(glm::dot(lastRotation_, now)), 1.0f);
  lastRotation_ = now;
  const float speed = glm::degrees(2 * std::acos(cosHalf)) / dt;
  const float span = std::max(blurSpeed - sharpSpeed, 1e-3f);
  const float t = std::clamp((speed - sharpSpeed) / span, 0.0f, 1.0f);
  Show(t * t * (3 - 2 * t));
}

void RotorBlur::Show(float amount) {
  if (shown_ && amount == blur) return;
  shown_ = true;
  blur = amount;
  if (SceneObject* r = rotor.Get())
    if (MeshRenderer* blades = r->GetComponent<MeshRenderer>()) blades->SetEnabled(amount < 1);
  if (SceneObject* d = disc.Get())
    if (MeshRenderer* blurred = d->GetComponent<MeshRenderer>()) {
      blurred->SetEnabled(amount > 0);
      Color c = blurred->color;
      c.a = amount;
      blurred->SetColor(c);
    }
}

}  // namespace sky
