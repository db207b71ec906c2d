#include "player/aim_line.h"

#include "platform/data/fields.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(AimLine);

namespace {
// A ring wider than this is no aiming ring, and a line of more samples than this costs more to
// draw than it shows.
constexpr double kMaxRadius = 1000;
constexpr double kMaxResolution = 1000;
}  // namespace

void AimLine::Reflect(Fields& f) {
  f("aimHeight", aimHeight, kWorldPosition);
  f("innerRadius", innerRadius, Range(0, kMaxRadius));
  f("outerRadius", outerRadius, Range(0, kMaxRadius));
  f("resolution", resolution, Range(1, kMaxResolution));
  f("lineHeight", lineHeight, Range(-kMaxRadius, kMaxRadius));
  f("inputCoeff", inputCoeff, Range(-1000, 1000));
  f("outlineColliderMask", outlineColliderMask);
  f("startingPoint", startingPoint);
  f("cannonBase", cannonBase);
  f("cannon", cannon);
  f("landingPointIndicator", landingPointIndicator);
}

void AimLine::OnCreate() {
  MonoSingleton<AimLine>::OnCreate();
}

void AimLine::OnStart() {}

void AimLine::OnLateUpdate() {}

void AimLine::Enable(SceneObject& center) {
  aimCenter = Ref<SceneObject>(&center);
  isActive = true;
}

void AimLine::Disable() {
  isActive = false;
}

Vec3 AimLine::Parabola(Vec3 start, Vec3 end, float, float t) {
  return start + (end - start) * t;
}

}  // namespace sky
