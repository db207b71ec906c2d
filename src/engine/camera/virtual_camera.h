// A virtual camera: a placement the real view can take, chosen by priority (see Cameras). It can
// follow an object at an offset and keep looking at another; it never moves its own object.
#pragma once

#include "engine/camera/cameras.h"
#include "engine/data/checked_values.h"
#include "engine/data/enum_names.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace sky {

// World: the offset is a fixed world vector. Target: the offset turns with the followed object,
// and so does the camera's own rotation, as if it were a child of it.
SKY_ENUM(CameraFollowSpace, World, Target);

class VirtualCamera : public Component, public CheckedValues {
 public:
  int priority = 10;
  Ref<SceneObject> follow;  // none: the camera stands where its object is
  Vec3 followOffset{0, 0, 0};
  CameraFollowSpace followSpace = CameraFollowSpace::Target;
  Ref<SceneObject> lookAt;  // none: the camera keeps its object's rotation
  float fieldOfView = 60;   // vertical, degrees
  // Horizontal degrees the view keeps at least (0: no such floor): on a screen too narrow to
  // show them at `fieldOfView`, the vertical field widens until it does, so what a portrait
  // phone would cut at the sides stays in the picture.
  float minHorizontalFieldOfView = 0;
  float damping = 0;  // seconds for the position to close most of a gap; 0 is rigid
  // When set, a change to this camera blends over `blendTime` seconds (0 cuts) instead of the
  // rig's default: a cut into a close-up, a slow drift into the ending view.
  bool customBlend = false;
  float blendTime = 0;

  void Reflect(Fields& f) override;
  void Validate(Problems& problems) const override;
  void OnEnable() override;
  void OnDisable() override;

  // The pose this camera gives the view this frame, after Cameras has stepped.
  const CameraView& State() const { return state_; }
  // The vertical field of view on a screen of `aspect` (width over height).
  float VerticalFieldOfView(float aspect) const;
  // Seconds the view takes to blend into this camera; `fallback` when it sets none.
  float BlendTimeOr(float fallback) const;

 private:
  friend class Cameras;
  void UpdateState(float dt);

  CameraView state_;
  bool hasState_ = false;  // false until the first update after becoming live
};

}  // namespace sky
