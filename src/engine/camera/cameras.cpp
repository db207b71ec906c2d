#include "engine/camera/cameras.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/virtual_camera.h"

namespace sky {

namespace {
constexpr float kTimeEpsilon = 1e-5f;

CameraView Mix(const CameraView& a, const CameraView& b, float t) {
  CameraView v = b;
  v.position = glm::mix(a.position, b.position, t);
  v.rotation = glm::slerp(a.rotation, b.rotation, t);
  v.fieldOfView = glm::mix(a.fieldOfView, b.fieldOfView, t);
  return v;
}
}  // namespace

float CameraView::DepthBufferValue(float viewDepth) const {
  // The renderer's perspective maps depth to -1..1 (GL's convention), the depth range to 0..1.
  const float n = ClipNear(), f = ClipFar();
  const float ndc = (f + n) / (f - n) - 2 * f * n / ((f - n) * viewDepth);
  return std::clamp(ndc * 0.5f + 0.5f, 0.0f, 1.0f);
}

float CameraView::ScreenPan(Vec3 world, float aspect) const {
  const Vec3 local = glm::inverse(rotation) * (world - position);
  const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
  const float halfWidth = std::tan(fov * 0.5f) * (aspect > 0 ? aspect : 1.0f);
  // Beside the camera's plane the depth goes to 0 and the pan to a full side.
  const float depth = std::max(std::abs(local.z), 1e-4f);
  const float pan = std::clamp(local.x / (depth * halfWidth), -1.0f, 1.0f);
  return pan == pan ? pan : 0.0f;  // NaN (a point at infinity) centres
}

Cameras::Cameras() {
  cameras_.reserve(16);
}

Cameras::~Cameras() = default;

VirtualCamera* Cameras::LiveCamera() const {
  return live_.Get();
}

void Cameras::Add(VirtualCamera& camera) {
  Remove(camera);
  cameras_.emplace_back(&camera);
}

void Cameras::Remove(VirtualCamera& camera) {
  std::erase_if(cameras_, [&camera](const Ref<VirtualCamera>& c) { return c == &camera; });
}

VirtualCamera* Cameras::ChooseLive() const {
  // Highest priority; on a tie the live camera stays, else the one that became live last.
  VirtualCamera* best = nullptr;
  for (const Ref<VirtualCamera>& ref : cameras_) {
    VirtualCamera* c = ref.Get();
    if (!c || !c->IsLive()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && best != live_.Get()))
      best = c;
  }
  return best;
}

void Cameras::StartBlend(VirtualCamera* outgoing, const VirtualCamera& incoming) {
  // An interrupted blend continues from what is on screen rather than jumping back.
  blendFrom_ = blending_ ? nullptr : outgoing;
  blendFromView_ = view_;
  blendElapsed_ = 0;
  blendDuration_ = incoming.BlendTimeOr(defaultBlend);
  blending_ = blendDuration_ > 0;
}

void Cameras::Step(float dt) {
  std::erase_if(cameras_, [](const Ref<VirtualCamera>& c) { return !c; });
  for (const Ref<VirtualCamera>& c : cameras_) c->UpdateState(dt);

  VirtualCamera* winner = ChooseLive();
  if (!winner) {
    // Nothing to film with: the view holds still.
    live_.Reset();
    blending_ = false;
    return;
  }
  if (winner != live_.Get()) {
    // Blend away from a camera that still exists; one that is gone (the scene changed, or the
    // first camera of all) gives nothing to blend from, so the view cuts.
    VirtualCamera* outgoing = live_.Get();
    live_ = winner;
    if (outgoing) {
      StartBlend(outgoing, *winner);
    } else {
      blending_ = false;
    }
  }

  if (blending_) {
    if (VirtualCamera* from = blendFrom_.Get(); from && from->IsLive())
      blendFromView_ = from->State();
    blendElapsed_ += dt;
    const float t = blendElapsed_ / blendDuration_;
    if (t + kTimeEpsilon >= 1) {
      blending_ = false;
    } else {
      view_ = Mix(blendFromView_, winner->State(), ApplyEase(blendEase, t));
      return;
    }
  }
  view_ = winner->State();
}

}  // namespace sky
