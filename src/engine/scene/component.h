// Base of every piece of behaviour: a component lives on one scene object and receives the
// engine's notifications. Notifications are virtual and empty by default.
//
// The lifecycle, as Scene runs it:
// - OnBuildParts: once, when data builds the object (a scene or template load), right after the
//   fields are read and before anything of the batch is created; the part objects it adds can be
//   named by path in the same data.
// - OnCreate: once, when the object is first active in the hierarchy; objects built together (a
//   scene, a template, a clone) all get theirs before any of them starts.
// - OnEnable / OnDisable: each time the component becomes live (enabled, object active) or stops
//   being live. Deactivating an object stops its routines before OnDisable.
// - OnStart: once, on the first frame the component is live, before its first OnUpdate.
// - OnUpdate, then scheduled calls and routines, then OnLateUpdate, then OnGui: every frame while
//   live, in the order World::Step writes down.
// - OnDestroy: at the end of the frame the object is destroyed, after OnDisable, once for every
//   component that was created.
// - OnValidate: after a field was edited while the game runs (data/field_edit.h); never on load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/fwd.h"
#include "engine/scene/component_type.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace sky {

// One named field of a game trace line: an integer, a number, a text, a flag, or a list of
// records of such fields. It only views its name, text and records, so it lives no longer than
// the TraceLine call it is written for.
struct TraceValue {
  enum class Kind : uint8_t { Int, Number, Text, Flag, Records };
  std::string_view name;
  Kind kind = Kind::Int;
  int64_t integer = 0;
  double number = 0;
  std::string_view text;
  // Records: `recordCount` records of `perRecord` fields each, one after another from `fields`.
  const TraceValue* fields = nullptr;
  size_t recordCount = 0;
  size_t perRecord = 0;

  TraceValue(std::string_view n, int32_t v) : name(n), kind(Kind::Int), integer(v) {}
  TraceValue(std::string_view n, int64_t v) : name(n), kind(Kind::Int), integer(v) {}
  TraceValue(std::string_view n, double v) : name(n), kind(Kind::Number), number(v) {}
  TraceValue(std::string_view n, float v) : name(n), kind(Kind::Number), number(v) {}
  TraceValue(std::string_view n, bool v) : name(n), kind(Kind::Flag), integer(v) {}
  TraceValue(std::string_view n, std::string_view v) : name(n), kind(Kind::Text), text(v) {}
  TraceValue(std::string_view n, const char* v) : name(n), kind(Kind::Text), text(v) {}
  TraceValue(std::string_view n, const TraceValue* recordFields, size_t records, size_t each)
      : name(n), kind(Kind::Records), fields(recordFields), recordCount(records), perRecord(each) {}
};

class Component : public Handled {
 public:
  ~Component() override;

  SceneObject& Object() const { return *object_; }
  sky::Scene& GetScene() const;
  World& GetWorld() const;
  const ComponentType& Type() const { return *type_; }
  const std::string& Name() const;  // the scene object's name

  // A disabled component gets no per-frame calls; its object stays as it is.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool IsLive() const { return notifiedEnabled_; }

  // The field and method list of this type. Derived types call their base's Reflect first.
  virtual void Reflect(Fields& /*f*/) {}

  // Makes the part objects this type owns from its field values (part_builder.h). The loader
  // runs it once its fields are read, before any OnCreate; `check` runs it on a sample that has
  // no object, so it reads only fields and `parts`.
  virtual void OnBuildParts(PartBuilder& /*parts*/) {}

  // Engine services, reached through the scene rather than globals.
  const sky::Clock& Time() const;
  sky::Input& Input() const;
  sky::Random& Random() const;
  sky::Random& EffectsRandom() const;
  sky::SettingsStore& Settings() const;
  sky::Log& Log() const;
  sky::SceneManager& Scenes() const;
  sky::Physics& Physics() const;
  sky::Tweens& Tweens() const;
  sky::Cameras& Cameras() const;
  sky::Graphics& Graphics() const;
  sky::UiSystem& Ui() const;
  sky::Haptics& Haptics() const;
  sky::Audio& Audio() const;
  SocialClient& Social() const;
  AnalyticsClient& Reports() const;

  // Routines run until they end, are stopped, or this object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Calls a method listed in Reflect after `delay` seconds; cancelled by name or all at once.
  void Invoke(std::string_view method, float delay);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;

  // Destroys a scene object at the end of this frame (or after `delay` seconds).
  void Destroy(SceneObject& target, float delay = 0) const;

  // Writes {"kind": kind, ...fields} to the world's trace; without a trace it does nothing and
  // allocates nothing, so game code may call it on every gate or landing.
  void TraceLine(std::string_view kind, std::initializer_list<TraceValue> fields) const;

  // Notifications. Overrides stay public so the engine can tell which ones a type has.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnGui() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnDestroy() {}
  // After a tool (a live inspector) wrote one of the fields Reflect lists, through
  // data/field_edit.h, so the new value takes effect at once.
  virtual void OnValidate() {}

 protected:
  Component() = default;

 private:
  friend class Scene;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool notifiedEnabled_ = false;
  bool destroyed_ = false;
  int listIndex_[3] = {-1, -1, -1};  // position in the update, late-update and GUI lists
};

template <class T>
uint32_t HooksOf() {
  uint32_t hooks = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>)
    hooks |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
    hooks |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) hooks |= kHookGui;
  if constexpr (!std::is_same_v<decltype(&T::OnBuildParts), void (Component::*)(PartBuilder&)>)
    hooks |= kHookBuildParts;
  return hooks;
}

}  // namespace sky
