// Virtual cameras: the highest-priority live one drives the view, with blends between them.
#pragma once

#include "platform/scene/math.h"

namespace sky {

class World;

// Where the screen looks from: the blended result of the virtual cameras, read by the renderer.
struct CameraView {
  Vec3 position{0, 10, -20};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;
};

class Cameras {
 public:
  explicit Cameras(World& world);
  ~Cameras();
  Cameras(const Cameras&) = delete;
  Cameras& operator=(const Cameras&) = delete;

  void Step(float dt);
  const CameraView& View() const { return view_; }

 private:
  World& world_;
  CameraView view_;
};

}  // namespace sky
