#include "level/gate_fade.h"

#include <algorithm>

#include "engine/camera/cameras.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "level/gate_controller.h"
#include "level/platform_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(GateFade);

namespace {

// The frame's outer edge in the cradle's units: an opening of 1 and its bars (gate meshes).
constexpr float kFrameHalf = 0.62f;

float SmoothStep(float from, float to, float x) {
  if (!(to > from)) return x >= to ? 1.0f : 0.0f;
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float Area(const Rect& r) {
  const Vec2 s = glm::max(r.Size(), Vec2(0));
  return s.x * s.y;
}

Rect Intersection(const Rect& a, const Rect& b) {
  return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// The screen box around the projections of `points`; false when one is not before the camera.
template <size_t N>
bool ScreenBox(const UiSystem& ui, const Vec3 (&points)[N], Rect& out) {
  for (size_t i = 0; i < N; ++i) {
    Vec2 p;
    float perUnit = 0;
    if (!ui.WorldToScreen(points[i], p, perUnit)) return false;
    out.min = i == 0 ? p : glm::min(out.min, p);
    out.max = i == 0 ? p : glm::max(out.max, p);
  }
  return true;
}

}  // namespace

void GateFade::Reflect(Fields& f) {
  f("fadedAlpha", fadedAlpha, kUnitInterval);
  f("litAlpha", litAlpha, kUnitInterval);
  f("sizeStart", sizeStart, Range(0, 100));
  f("sizeFull", sizeFull, Range(0, 100));
  f("coverFull", coverFull, Range(0, 1));
  f("nearStart", nearStart, Range(0, 100));
  f("nearFull", nearFull, Range(0, 100));
  f("fadeRate", fadeRate, Positive().Max(1000));
  f("span", span, Range(0, 1e6));
  f("size", size, Range(0, 1e6));
  f("cover", cover, kUnitInterval);
  f("alpha", alpha, kUnitInterval);
}

void GateFade::OnEnable() {
  settled_ = false;
}

float GateFade::TargetAlpha(float gateSpan, float gateSize, float platformCover, bool lit) const {
  const float before = SmoothStep(sizeStart, sizeFull, gateSize) *
                       std::clamp(coverFull > 0 ? platformCover / coverFull : 1.0f, 0.0f, 1.0f);
  const float filling = SmoothStep(nearStart, nearFull, gateSpan);
  const float amount = std::max(before, filling);
  const float least = lit ? std::max(fadedAlpha, litAlpha) : fadedAlpha;
  return 1 - amount * (1 - least);
}

void GateFade::Measure(const GateController& gate) {
  span = 0;
  size = 0;
  cover = 0;
  const SceneObject* cradle = gate.cradle.Get();
  const glm::ivec2 screen = Input().ScreenSize();
  if (!cradle || screen.x <= 0 || screen.y <= 0) return;
  const UiSystem& ui = Ui();
  const Mat4 m = cradle->WorldMatrix();
  const auto corner = [&m](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
  const Vec3 corners[] = {corner(-kFrameHalf, -kFrameHalf), corner(kFrameHalf, -kFrameHalf),
                          corner(kFrameHalf, kFrameHalf), corner(-kFrameHalf, kFrameHalf)};
  Rect gateBox;
  if (!ScreenBox(ui, corners, gateBox)) {
    // Reaching behind the camera: as near as a gate gets.
    span = nearFull;
    size = sizeFull;
    cover = 1;
    return;
  }
  const Vec2 extent = gateBox.Size();
  const float side = std::max(extent.x, extent.y);
  span = side / static_cast<float>(std::min(screen.x, screen.y));

  if (!platform_)
    platform_ = Ref<PlatformController>(Object().GetComponentInParent<PlatformController>());
  const PlatformController* home = platform_.Get();
  if (!home) return;
  const Vec3 centre = home->Object().Position();
  const CameraView& view = Cameras().View();
  const Vec3 forward = view.rotation * kForward;
  const Vec3 gateCentre = Vec3(m * Vec4(0, 0, 0, 1));
  // A gate beyond the platform's centre hides nothing of it that matters.
  if (glm::dot(gateCentre - view.position, forward) >= glm::dot(centre - view.position, forward))
    return;
  const float r = home->standingRadius;
  const Vec3 rim[] = {centre + Vec3(r, 0, 0), centre - Vec3(r, 0, 0), centre + Vec3(0, 0, r),
                      centre - Vec3(0, 0, r)};
  Rect platformBox;
  if (!ScreenBox(ui, rim, platformBox) || !(Area(platformBox) > 0)) return;
  const Vec2 platformExtent = platformBox.Size();
  size = side / std::max(platformExtent.x, platformExtent.y);
  cover = std::clamp(Area(Intersection(gateBox, platformBox)) / Area(platformBox), 0.0f, 1.0f);
}

void GateFade::OnLateUpdate() {
  const GateController* gate = Object().GetComponent<GateController>();
  MeshRenderer* frame = gate && gate->mesh ? gate->mesh->GetComponent<MeshRenderer>() : nullptr;
  if (!frame) return;
  Measure(*gate);
  const float target = TargetAlpha(span, size, cover, gate->outlineActive);
  if (!settled_) {
    // Shown already before the view: it starts faded rather than fading in front of the player.
    alpha = target;
    settled_ = true;
  } else {
    const float step = fadeRate * Time().DeltaTime();
    alpha = alpha < target ? std::min(target, alpha + step) : std::max(target, alpha - step);
  }
  if (frame->color.a != alpha) {
    Color c = frame->color;
    c.a = alpha;
    frame->SetColor(c);
  }
}

}  // namespace sky
