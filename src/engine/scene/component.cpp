#include "engine/scene/component.h"

#include "engine/scene/scene.h"

namespace sky {

Component::~Component() = default;

Scene& Component::GetScene() const {
  return object_->GetScene();
}
World& Component::GetWorld() const {
  return object_->GetScene().GetWorld();
}
const std::string& Component::Name() const {
  return object_->Name();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GetScene().Refresh(*this);
}

const Clock& Component::Time() const {
  return GetScene().Time();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return GetScene().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
  GetScene().StopRoutine(handle);
}
void Component::StopAllRoutines() {
  GetScene().StopRoutinesOf(*this);
}
void Component::Invoke(std::string_view method, float delay) {
  GetScene().Invoke(*this, method, delay);
}
void Component::CancelInvoke(std::string_view method) {
  GetScene().CancelInvoke(*this, method);
}
void Component::CancelInvoke() {
  GetScene().CancelInvoke(*this, {});
}
bool Component::IsInvoking(std::string_view method) const {
  return GetScene().IsInvoking(*this, method);
}
void Component::Destroy(SceneObject& target, float delay) const {
  GetScene().Destroy(target, delay);
}

}  // namespace sky
