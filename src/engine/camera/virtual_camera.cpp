#include "engine/camera/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"

namespace sky {

SKY_REGISTER_COMPONENT(VirtualCamera);

void VirtualCamera::Reflect(Fields& f) {
  f("priority", priority);
  f("follow", follow);
  f("followOffset", followOffset, kWorldPosition);
  f("followSpace", followSpace);
  f("lookAt", lookAt);
  f("fieldOfView", fieldOfView, Range(1, 179));
  f("minHorizontalFieldOfView", minHorizontalFieldOfView, Range(0, 179));
  f("damping", damping, Range(0, 60));
  f("customBlend", customBlend);
  f("blendTime", blendTime, Range(0, 3600));
}

void VirtualCamera::Validate(Problems& problems) const {
  if (!(blendTime >= 0) || !std::isfinite(blendTime))
    problems.Error("/blendTime",
                   "a blend takes 0 seconds or more, found " + std::to_string(blendTime));
}

float VirtualCamera::BlendTimeOr(float fallback) const {
  // Code may set a bad value that no data check saw; it cuts rather than stalls the view.
  if (!customBlend) return fallback;
  return blendTime >= 0 && std::isfinite(blendTime) ? blendTime : 0;
}

float VirtualCamera::VerticalFieldOfView(float aspect) const {
  if (!(minHorizontalFieldOfView > 0) || !(aspect > 0) || !std::isfinite(aspect))
    return fieldOfView;
  const float halfWide = glm::radians(std::min(minHorizontalFieldOfView, 179.0f)) / 2;
  const float needed = glm::degrees(2 * std::atan(std::tan(halfWide) / aspect));
  return std::clamp(std::max(fieldOfView, needed), 1.0f, 179.0f);
}

void VirtualCamera::OnEnable() {
  hasState_ = false;
  Cameras().Add(*this);
}

void VirtualCamera::OnDisable() {
  Cameras().Remove(*this);
}

void VirtualCamera::UpdateState(float dt) {
  const SceneObject& self = Object();
  Vec3 position = self.Position();
  Quat rotation = self.Rotation();
  if (const SceneObject* target = follow.Get()) {
    if (followSpace == CameraFollowSpace::Target) {
      // Without the target's scale: a figure grown three times keeps the same framing distance.
      position = target->Position() + target->Rotation() * followOffset;
      rotation = target->Rotation() * rotation;
    } else {
      position = target->Position() + followOffset;
    }
  }
  if (hasState_ && damping > 0 && dt > 0) {
    const float keep = std::exp(-dt / damping);
    position = glm::mix(position, state_.position, keep);
  }
  if (const SceneObject* target = lookAt.Get()) {
    const Vec3 direction = target->Position() - position;
    if (Normalized(direction) != Vec3(0)) rotation = LookRotation(direction, kUp);
  }
  state_.position = position;
  state_.rotation = rotation;
  const glm::ivec2 screen = Input().ScreenSize();
  state_.fieldOfView =
      screen.y > 0
          ? VerticalFieldOfView(static_cast<float>(screen.x) / static_cast<float>(screen.y))
          : fieldOfView;
  hasState_ = true;
}

}  // namespace sky
