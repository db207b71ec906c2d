// Virtual cameras: the highest-priority live one drives the view, with blends between them.
// Stepped by the world after late updates, so cameras see where their targets ended the frame.
#pragma once

#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/tween/ease.h"

namespace sky {

class VirtualCamera;

// Where the screen looks from: the blended result of the virtual cameras, read by the renderer.
struct CameraView {
  Vec3 position{0, 10, -20};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;

  // The clip planes as the renderer uses them: near above 0, far beyond near.
  float ClipNear() const { return nearPlane > 0 ? nearPlane : 0.01f; }
  float ClipFar() const { return farPlane > ClipNear() ? farPlane : ClipNear() + 1; }
  // What the depth buffer holds (0 at the near plane, 1 at the far one) for a point
  // `viewDepth` units in front of the camera: what UI drawn over the scene is tested against.
  float DepthBufferValue(float viewDepth) const;
  // Where `world` sits across a screen of width/height `aspect`, from -1 (left edge) through 0
  // (centre) to 1 (right edge), held there beyond the edges: the stereo place of a sound made
  // there. A point behind the camera takes the side it is on, as if mirrored in front.
  float ScreenPan(Vec3 world, float aspect) const;
};

class Cameras {
 public:
  Cameras();
  ~Cameras();
  Cameras(const Cameras&) = delete;
  Cameras& operator=(const Cameras&) = delete;

  // Seconds a change of live camera takes to blend, unless the incoming camera sets its own; 0
  // cuts.
  float defaultBlend = 2;
  Ease blendEase = Ease::InOutCubic;

  void Step(float dt);
  const CameraView& View() const { return view_; }
  // The camera the view belongs to (or is blending towards); null with no live camera.
  VirtualCamera* LiveCamera() const;
  bool IsBlending() const { return blending_; }

 private:
  friend class VirtualCamera;
  void Add(VirtualCamera& camera);
  void Remove(VirtualCamera& camera);
  VirtualCamera* ChooseLive() const;
  void StartBlend(VirtualCamera* outgoing, const VirtualCamera& incoming);

  CameraView view_;
  std::vector<Ref<VirtualCamera>> cameras_;  // live cameras, in the order they became live
  Ref<VirtualCamera> live_;
  bool blending_ = false;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  Ref<VirtualCamera> blendFrom_;  // none when blending from a still view
  CameraView blendFromView_;      // the outgoing pose, kept for when its camera goes away
};

}  // namespace sky
