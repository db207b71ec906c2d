// The animation controller of a figure: named bool, integer and trigger parameters drive a small
// state machine (Idle, Run, RunEnd, Win, Attack) whose states pose the figure procedurally by
// turning its body parts. The parts are descendants named "Pelvis", "Torso", "Head", "ArmL",
// "ArmR", "LegL" and "LegR", each placed at its joint; missing ones are simply not posed, and
// neither is a part whose rigid body is dynamic (a ragdoll bone that physics moves).
//
// Transitions, at most one per frame, first match wins:
//   trigger or bool "Win"             -> Win (held; a bool "Win" turned false returns to Idle)
//   trigger "Attack"                  -> Attack, variant "AttackIndex" (0..3), then Idle
//   bool "Idle" true in Run / RunEnd  -> Idle
//   trigger "RunEnd" in Run           -> RunEnd (a short slow-down), then Idle
//   trigger "Run", "Idle" not held    -> Run
// A trigger is consumed by the transition it causes, or when it names the state already
// playing; otherwise it waits (e.g. "Run" while "Idle" is held).
// Parameters are named by ids (`Animator::kRun`), so a misspelt parameter is a compile error
// instead of a value set and never read.
#pragma once

#include <vector>

#include "engine/data/enum_names.h"
#include "engine/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/id.h"
#include "engine/scene/math.h"

namespace sky {

SKY_ENUM(AnimState, Idle, Run, RunEnd, Win, Attack);

struct AnimParameterTag;
using AnimParameter = Id<AnimParameterTag>;

class Animator : public Component {
 public:
  static constexpr int kAttackVariants = 4;
  static constexpr float kRunEndSeconds = 0.35f;
  static constexpr float kAttackSeconds = 0.5f;

  // The parameters the states read.
  static constexpr AnimParameter kIdle{0, 1};
  static constexpr AnimParameter kRun{1, 1};
  static constexpr AnimParameter kRunEnd{2, 1};
  static constexpr AnimParameter kWin{3, 1};
  static constexpr AnimParameter kAttack{4, 1};
  static constexpr AnimParameter kAttackIndex{5, 1};
  static constexpr int kParameterCount = 6;

  float speed = 1;          // playback rate of every state
  float crossFade = 0.15f;  // seconds from one state's pose to the next

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnStart() override;
  void OnLateUpdate() override;

  // An id that names no parameter does nothing and reads as false or zero.
  void SetBool(AnimParameter id, bool value);
  bool GetBool(AnimParameter id) const;  // also true for a pending trigger
  void SetInteger(AnimParameter id, int value);
  int GetInteger(AnimParameter id) const;
  void SetTrigger(AnimParameter id);
  void ResetTrigger(AnimParameter id);

  AnimState State() const { return state_; }
  float StateTime() const { return stateTime_; }
  int AttackVariant() const { return attackVariant_; }

 private:
  enum class Kind { Bool, Int, Trigger };
  struct Parameter {
    bool set = false;  // never set: reads as false or zero, and as no kind
    Kind kind = Kind::Bool;
    int value = 0;
  };
  static constexpr int kParts = 7;
  // Euler degrees added to each part's rest rotation, and the pelvis's lift from its rest place.
  struct Pose {
    Vec3 turn[kParts] = {};
    Vec3 pelvisOffset{0};
  };

  Parameter* FindParameter(AnimParameter id);
  const Parameter* FindParameter(AnimParameter id) const;
  void Set(AnimParameter id, Kind kind, int value);
  bool TakeTrigger(AnimParameter id);
  bool IsKind(AnimParameter id, Kind kind) const;
  void UpdateState();
  void Enter(AnimState state);
  Pose PoseOf(AnimState state, float time) const;
  void ApplyPose(const Pose& pose);

  Parameter parameters_[kParameterCount];
  AnimState state_ = AnimState::Idle;
  float stateTime_ = 0;
  int attackVariant_ = 0;
  Ref<SceneObject> parts_[kParts];
  Ref<Rigidbody> bodies_[kParts];  // a part's own rigid body, if it has one
  Quat restRotation_[kParts];
  Vec3 pelvisRest_{0};
  Pose shown_;     // the pose applied last frame
  Pose fadeFrom_;  // the pose the cross-fade starts from
  float fadeElapsed_ = 0;
  bool fading_ = false;
};

}  // namespace sky
