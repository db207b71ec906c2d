#include "player/aim_line.h"

#include <algorithm>
#include <cmath>

#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_system.h"
#include "flow/game_manager.h"
#include "level/gate_controller.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(AimLine);

namespace {
// The level and combat code find the aim ring through the one aim line.
[[maybe_unused]] const bool kFoundAsRing =
    (AimRing::SetFinder([]() -> AimRing* { return AimLine::instance.Get(); }), true);

// A ring wider than this is no aiming ring, and a line of more samples than this costs more to
// draw than it shows.
constexpr double kMaxRadius = 1000;
constexpr double kMaxResolution = 1000;

constexpr float kPulseScale = 1.15f;
constexpr float kPulseSeconds = 0.15f;
// The barrel's raise at the centre of the ring, and how much more (or less) at its far (near)
// edge, in degrees.
constexpr float kBasePitch = 20;
constexpr float kPitchPerRadius = 15;
constexpr float kMarkerLift = 0.05f;
// The frame time a cast assumes when the clock stands still; a flight longer than this many
// frames is cut short rather than stall the frame.
constexpr float kAssumedFrameSeconds = 1.0f / 60;
constexpr int kMaxFlightSteps = 4096;

// Keeps an aim offset in the ring between the radii; the outer bound wins when they cross. An
// offset too short to have a direction stays at the centre, so a first tap fires there.
Vec3 ClampToRing(Vec3 offset, float inner, float outer) {
  const float m = glm::length(offset);
  if (m > outer) return offset * (outer / m);
  if (m < inner) return m > kNormalizeEpsilon ? offset * (inner / m) : Vec3(0);
  return offset;
}

// The barrel's pitch about its x axis, negative raising the muzzle. A ring of no size leaves no
// room to aim nearer or farther: the centre's pitch.
float BarrelPitch(float z, float outer) {
  const float share = outer > 0 ? z / outer : 0;
  return -(kBasePitch + kPitchPerRadius * share);
}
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
  // Run-time state, listed so the scene dump shows the aim.
  f("isActive", isActive);
  f("localAimPosition", localAimPosition, kWorldPosition);
  f("worldAimPosition", worldAimPosition, kWorldPosition);
}

void AimLine::OnCreate() {
  MonoSingleton<AimLine, AimRing>::OnCreate();
  if (IsStray()) return;
  lr = Ref<LineRenderer>(Object().GetComponent<LineRenderer>());
  const int count = std::max(resolution, 0) + 1;
  if (lr) lr->SetPositionCount(count);
  points_.assign(static_cast<size_t>(count), Vec3(0));
  if (landingPointIndicator) landingPointIndicator->SetActive(false);
}

void AimLine::OnStart() {
  Disable();
  if (GameManager* game = GameManager::instance.Get())
    game->LevelEndedEvent.Subscribe(this, &AimLine::Disable);
}

Vec3 AimLine::TouchPosition() const {
  // Touch units: one unit is the screen's width on both axes. Screen pixels count y downwards;
  // the aim measures it upwards, so that dragging up reaches farther.
  const sky::Input& input = Input();
  const float width = static_cast<float>(input.ScreenSize().x);
  if (width <= 0) return Vec3(0);
  const Vec2 p = input.Position();
  return Vec3(p.x / width, -p.y / width, 0);
}

void AimLine::OnLateUpdate() {
  const GameManager* game = GameManager::instance.Get();
  if (!game || !game->isLevelActive || !isActive) return;
  const sky::Input& input = Input();
  // A press that began on a button (the sound switch, the overlay) belongs to the UI.
  const bool aiming = !Ui().PressStartedOnUi();
  // Before anything reads it: the helicopter has moved on its circle, and aiming may have been
  // enabled this very frame around another platform, whose point a release must fire at.
  UpdateAimPoint();

  if (aiming && input.Pressed()) {
    initialTouchPos = TouchPosition();
    ShowLine(true);
    if (cannon) {
      Tweens().Scale(*cannon, kPulseScale, kPulseSeconds).From(1.0f).SetEase(Ease::Linear);
    }
  }

  if (aiming && input.Held()) {
    const Vec3 touch = TouchPosition();
    const float dx = touch.x - initialTouchPos.x;
    const float dy = touch.y - initialTouchPos.y;
    localAimPosition.x -= dx * inputCoeff;
    localAimPosition.z += dy * inputCoeff;
    localAimPosition = ClampToRing(localAimPosition, innerRadius, outerRadius);
    initialTouchPos = touch;
    UpdateAimPoint();
    TurnCannon();
    DrawLine();
  }

  if (aiming && input.Released()) {
    ShowLine(false);
    if (AimEvent.SubscriberCount() > 0) {
      FindGates(StartPosition(), worldAimPosition);
      AimEvent.Raise(StartPosition(), worldAimPosition, lineHeight);
    }
    if (cannon) {
      Tweens().Scale(*cannon, 1.0f, kPulseSeconds).From(kPulseScale).SetEase(Ease::Linear);
    }
  }
}

void AimLine::UpdateAimPoint() {
  if (!aimCenter) return;
  const Vec3 c = aimCenter->Position();
  Vec3 toCenter = c - Object().Position();
  toCenter.y = 0;
  const Vec3 forward = Normalized(toCenter);
  // In the left-handed, y-up frame this points to the left of `forward`.
  const Vec3 left = glm::cross(forward, kUp);
  worldAimPosition = c + forward * localAimPosition.z + left * localAimPosition.x;
}

void AimLine::Enable(SceneObject& center) {
  aimCenter = Ref<SceneObject>(&center);
  isActive = true;
  if (Input().Held() && !Ui().PressStartedOnUi()) {
    initialTouchPos = TouchPosition();
    ShowLine(true);
  }
}

void AimLine::Disable() {
  isActive = false;
  ShowLine(false);
}

void AimLine::ShowLine(bool shown) {
  if (lr) lr->SetEnabled(shown);
  if (landingPointIndicator) landingPointIndicator->SetActive(shown);
}

Vec3 AimLine::StartPosition() const {
  return startingPoint ? startingPoint->Position() : Object().Position();
}

void AimLine::TurnCannon() {
  const Vec3 up = Object().Up();
  if (cannonBase) {
    const Vec3 base = cannonBase->Position();
    const Vec3 n = Normalized(up);
    const Vec3 onPlane = worldAimPosition - glm::dot(worldAimPosition - base, n) * n;
    cannonBase->SetRotation(LookRotation(Normalized(onPlane - base), up));
  }
  if (cannon)
    cannon->SetLocalRotation(AngleAxis(BarrelPitch(localAimPosition.z, outerRadius), kRight));
}

void AimLine::DrawLine() {
  const int n = std::max(resolution, 0);
  // Sized on creation; only a resolution edited while running resizes them.
  if (points_.size() != static_cast<size_t>(n) + 1)
    points_.assign(static_cast<size_t>(n) + 1, Vec3(0));
  if (lr && lr->PositionCount() != n + 1) lr->SetPositionCount(n + 1);
  const Vec3 start = StartPosition();
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    points_[static_cast<size_t>(i)] = Parabola(start, worldAimPosition, lineHeight, t);
    if (lr) lr->SetPosition(i, points_[static_cast<size_t>(i)]);
  }
  FindGates(start, worldAimPosition);
  for (const Ref<GateController>& gate : litGates)
    if (GateController* g = gate.Get()) g->ActivateOutline();
  points_[static_cast<size_t>(n)] = worldAimPosition;
  if (lr) lr->SetPosition(n, worldAimPosition);
  if (landingPointIndicator) {
    landingPointIndicator->SetPositionAndRotation(worldAimPosition + kUp * kMarkerLift,
                                                  Quat(1, 0, 0, 0));
  }
}

const DeployableAllyController* AimLine::ShotGroup() const {
  // The template the cannon loads, not the loaded clone: the line is drawn during a reload too.
  const PlayerController* player = Object().GetComponent<PlayerController>();
  const SceneObject* prototype = player ? player->deployableAllyPrefab.Prototype() : nullptr;
  return prototype ? prototype->GetComponent<DeployableAllyController>() : nullptr;
}

void AimLine::FindGates(Vec3 start, Vec3 end) {
  litGates.clear();
  const DeployableAllyController* group = ShotGroup();
  if (!group) {
    FindGatesAlongLine(start, end);
    return;
  }
  // The flight steps by the frame time, and its trigger is tested at every pose it takes: the
  // same poses here, the same sphere, so a gate lights exactly when the group will enter it.
  float dt = Time().DeltaTime();
  if (!(dt > 0)) dt = kAssumedFrameSeconds;
  const DeployableAllyController::Sphere sphere = group->TriggerSphere();
  const Quat launch = startingPoint ? startingPoint->Rotation() : Object().Rotation();
  const Vec3 forward = launch * kForward;
  const Vec3 up = launch * kUp;
  sky::Physics& physics = Physics();
  // The group leaves the cannon as one figure; a gate that empties it ends the flight there.
  int32_t count = 1;
  float elapsed = 0;
  for (int step = 0; elapsed < group->travelTime && step < kMaxFlightSteps; ++step) {
    elapsed += dt;
    const DeployableAllyController::Pose pose =
        group->FlightPose(start, end, lineHeight, forward, up, elapsed);
    physics.OverlapSphere(pose.position + pose.rotation * sphere.center, sphere.radius,
                          outlineColliderMask, overlaps_);
    for (Collider* collider : overlaps_) {
      GateController* gate = GateController::Of(*collider);
      if (!gate || IsLit(*gate)) continue;
      litGates.emplace_back(gate);
      count = group->CountAfter(*gate, count);
      if (count == 0) return;
    }
  }
}

void AimLine::FindGatesAlongLine(Vec3 start, Vec3 end) {
  const int n = std::max(resolution, 0);
  sky::Physics& physics = Physics();
  Vec3 previous = start;
  for (int i = 1; i <= n; ++i) {
    const Vec3 point = Parabola(start, end, lineHeight, static_cast<float>(i) / n);
    hits_.clear();
    physics.LinecastAll(previous, point, hits_, outlineColliderMask, true);
    previous = point;
    for (const RaycastHit& hit : hits_) {
      GateController* gate = hit.collider ? GateController::Of(*hit.collider) : nullptr;
      if (gate && !IsLit(*gate)) litGates.emplace_back(gate);
    }
  }
}

bool AimLine::IsLit(const GateController& gate) const {
  return std::any_of(litGates.begin(), litGates.end(),
                     [&gate](const Ref<GateController>& lit) { return lit.Get() == &gate; });
}

Vec3 AimLine::Parabola(Vec3 start, Vec3 end, float height, float t) {
  const float s = std::clamp(t, 0.0f, 1.0f);
  Vec3 point = start + (end - start) * s;
  point.y += 2 * height * t - 2 * height * t * t;
  return point;
}

}  // namespace sky
