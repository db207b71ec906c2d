#include "engine/anim/animator.h"

#include <cmath>
#include <numbers>

#include "engine/data/fields.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(Animator);

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
enum Part { kPelvis, kTorso, kHead, kArmL, kArmR, kLegL, kLegR };
constexpr const char* kPartNames[] = {"Pelvis", "Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"};

}  // namespace

void Animator::Reflect(Fields& f) {
  f("speed", speed, Range(0, 100));
  f("crossFade", crossFade, Range(0, 60));
}

// ---- parameters ---------------------------------------------------------------------------

Animator::Parameter* Animator::FindParameter(AnimParameter id) {
  if (id.generation != 1 || id.index >= static_cast<uint32_t>(kParameterCount)) return nullptr;
  return &parameters_[id.index];
}

const Animator::Parameter* Animator::FindParameter(AnimParameter id) const {
  return const_cast<Animator*>(this)->FindParameter(id);
}

void Animator::Set(AnimParameter id, Kind kind, int value) {
  if (Parameter* p = FindParameter(id)) *p = {true, kind, value};
}

bool Animator::IsKind(AnimParameter id, Kind kind) const {
  const Parameter* p = FindParameter(id);
  return p && p->set && p->kind == kind;
}

void Animator::SetBool(AnimParameter id, bool value) {
  Set(id, Kind::Bool, value ? 1 : 0);
}
bool Animator::GetBool(AnimParameter id) const {
  const Parameter* p = FindParameter(id);
  return p && p->value != 0;
}
void Animator::SetInteger(AnimParameter id, int value) {
  Set(id, Kind::Int, value);
}
int Animator::GetInteger(AnimParameter id) const {
  const Parameter* p = FindParameter(id);
  return p ? p->value : 0;
}
void Animator::SetTrigger(AnimParameter id) {
  Set(id, Kind::Trigger, 1);
}
void Animator::ResetTrigger(AnimParameter id) {
  Set(id, Kind::Trigger, 0);
}

bool Animator::TakeTrigger(AnimParameter id) {
  Parameter* p = FindParameter(id);
  if (!p || p->kind != Kind::Trigger || p->value == 0) return false;
  p->value = 0;
  return true;
}

// ---- states -------------------------------------------------------------------------------

void Animator::OnEnable() {
  // Coming back (a pooled figure lent out again) starts from the entry state; parameters stay.
  state_ = AnimState::Idle;
  stateTime_ = 0;
  fading_ = false;
}

void Animator::OnStart() {
  for (int i = 0; i < kParts; ++i) {
    SceneObject* part = Object().FindDescendant(kPartNames[i]);
    parts_[i] = part;
    bodies_[i] = part ? part->GetComponent<Rigidbody>() : nullptr;
    restRotation_[i] = part ? part->LocalRotation() : Quat(1, 0, 0, 0);
    if (i == kPelvis && part) pelvisRest_ = part->LocalPosition();
  }
}

void Animator::Enter(AnimState state) {
  state_ = state;
  stateTime_ = 0;
  fadeFrom_ = shown_;
  fadeElapsed_ = 0;
  fading_ = crossFade > 0;
}

void Animator::UpdateState() {
  const bool idleHeld = GetBool(kIdle);
  const bool winHeld = IsKind(kWin, Kind::Bool) && GetBool(kWin);
  if (state_ == AnimState::Win) {
    TakeTrigger(kWin);
    if (IsKind(kWin, Kind::Bool) && !winHeld) Enter(AnimState::Idle);
    return;
  }
  if (TakeTrigger(kWin) || winHeld) return Enter(AnimState::Win);
  if (TakeTrigger(kAttack)) {
    const int index = GetInteger(kAttackIndex);
    attackVariant_ = (index % kAttackVariants + kAttackVariants) % kAttackVariants;
    return Enter(AnimState::Attack);
  }
  const bool running = state_ == AnimState::Run || state_ == AnimState::RunEnd;
  if (idleHeld && running) return Enter(AnimState::Idle);
  if (state_ != AnimState::Attack && TakeTrigger(kRunEnd)) {
    if (state_ == AnimState::Run) Enter(AnimState::RunEnd);
    return;
  }
  if (!idleHeld && TakeTrigger(kRun)) {
    if (state_ != AnimState::Run) Enter(AnimState::Run);
    return;
  }
  if ((state_ == AnimState::RunEnd && stateTime_ >= kRunEndSeconds) ||
      (state_ == AnimState::Attack && stateTime_ >= kAttackSeconds))
    Enter(AnimState::Idle);
}

void Animator::OnLateUpdate() {
  const float dt = Time().DeltaTime();
  stateTime_ += dt * speed;
  UpdateState();

  Pose pose = PoseOf(state_, stateTime_);
  if (fading_) {
    fadeElapsed_ += dt;
    const float w = fadeElapsed_ / crossFade;
    if (w >= 1) {
      fading_ = false;
    } else {
      const float s = w * w * (3 - 2 * w);
      for (int i = 0; i < kParts; ++i) pose.turn[i] = glm::mix(fadeFrom_.turn[i], pose.turn[i], s);
      pose.pelvisOffset = glm::mix(fadeFrom_.pelvisOffset, pose.pelvisOffset, s);
    }
  }
  ApplyPose(pose);
  shown_ = pose;
}

// ---- poses --------------------------------------------------------------------------------
// Angles in degrees about the parts' own axes. With limbs hanging along -y, a negative turn
// about x swings a limb forward (+z) and a turn about z lifts an arm sideways.

Animator::Pose Animator::PoseOf(AnimState state, float t) const {
  Pose p;
  auto run = [&p](float t, float amount) {
    const float s = std::sin(kTau * 1.5f * t);
    p.turn[kLegL].x = -40 * s * amount;
    p.turn[kLegR].x = 40 * s * amount;
    p.turn[kArmL].x = 35 * s * amount;
    p.turn[kArmR].x = -35 * s * amount;
    p.turn[kTorso] = Vec3(12, 8 * s, 0) * amount;
    p.pelvisOffset.y = 0.05f * std::abs(s) * amount;
  };
  switch (state) {
    case AnimState::Idle: {
      const float breathe = std::sin(kTau * 0.5f * t);
      p.turn[kTorso].x = 2 * breathe;
      p.turn[kHead].x = -breathe;
      p.turn[kArmL].z = -5 - 2 * breathe;
      p.turn[kArmR].z = 5 + 2 * breathe;
      p.pelvisOffset.y = 0.015f * breathe;
      break;
    }
    case AnimState::Run:
      run(t, 1);
      break;
    case AnimState::RunEnd: {
      const float left = 1 - std::min(t / kRunEndSeconds, 1.0f);
      run(t, left * left);
      break;
    }
    case AnimState::Win: {
      const float hop = std::abs(std::sin(kPi * t / 0.6f));
      const float wave = 15 * std::sin(kTau * 1.5f * t);
      p.turn[kArmL].z = -150 - wave;
      p.turn[kArmR].z = 150 + wave;
      p.turn[kLegL].x = -10 * hop;
      p.turn[kLegR].x = -10 * hop;
      p.turn[kHead].x = -10;
      p.pelvisOffset.y = 0.25f * hop;
      break;
    }
    case AnimState::Attack: {
      const float u = std::min(t / kAttackSeconds, 1.0f);
      const float a = std::sin(kPi * u);  // out and back
      switch (attackVariant_) {
        case 0:  // right jab
          p.turn[kArmR].x = -90 * a;
          p.turn[kTorso].y = -25 * a;
          break;
        case 1:  // left jab
          p.turn[kArmL].x = -90 * a;
          p.turn[kTorso].y = 25 * a;
          break;
        case 2:  // overhead chop: both arms rise, then come down in front
          p.turn[kArmL].x = p.turn[kArmR].x = (-170 + 100 * u) * a;
          p.turn[kTorso].x = 15 * a * u;
          break;
        default:  // kick
          p.turn[kLegR].x = -80 * a;
          p.turn[kArmL].x = p.turn[kArmR].x = 20 * a;
          p.turn[kTorso].x = -10 * a;
          break;
      }
      break;
    }
  }
  return p;
}

void Animator::ApplyPose(const Pose& pose) {
  for (int i = 0; i < kParts; ++i) {
    SceneObject* part = parts_[i].Get();
    if (!part) continue;
    if (const Rigidbody* body = bodies_[i].Get(); body && !body->isKinematic) continue;
    part->SetLocalRotation(restRotation_[i] * QuatFromEuler(pose.turn[i]));
    if (i == kPelvis) part->SetLocalPosition(pelvisRest_ + pose.pelvisOffset);
  }
}

}  // namespace sky
