#include "engine/scene/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/scene.h"

namespace sky {

SceneObject::SceneObject(sky::Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)) {}

World& SceneObject::GetWorld() const {
  return scene_->GetWorld();
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* node = this;
  while (!path.empty() && node) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const SceneObject* next = nullptr;
    for (const SceneObject* c : node->children_)
      if (c->name_ == part && !c->destroying_) {
        next = c;
        break;
      }
    node = next;
  }
  return const_cast<SceneObject*>(node);
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
  for (SceneObject* child : children_) {
    if (child->name_ == name) return child;
    if (SceneObject* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

SceneObject& SceneObject::Root() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return const_cast<SceneObject&>(*o);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

std::string SceneObject::Path() const {
  std::string path = name_;
  for (const SceneObject* o = parent_; o && o != scene_->prototypeRoot_; o = o->parent_)
    path = o->name_ + "/" + path;
  return path;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : !prototype_);
}

void SceneObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !prototype_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // A figure's parts and their components lie all over the heap: asked for together, their
  // loads overlap instead of waiting for one another.
  for (const Component* c : components_) __builtin_prefetch(c);
  for (const SceneObject* c : children_) __builtin_prefetch(c);
  if (!now) {
    // Routines end with their object's activity, before the components hear of it.
    for (Component* c : components_) scene_->StopRoutinesOf(*c);
  }
  if (!pendingCreation_) {
    for (size_t i = 0; i < components_.size(); ++i) scene_->Refresh(*components_[i]);
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->IsDescendantOf(*this)) return;  // would make a cycle
  Vec3 position{}, scale{};
  Quat rotation{};
  if (keepWorldPose) {
    position = Position();
    rotation = Rotation();
    scale = LossyScale();
  }
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    scene_->RootRemoved(*this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    scene_->RootAdded(*this);
  }
  if (keepWorldPose) {
    const Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3(1);
    auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                   divide(scale.z, parentScale.z)};
    MarkDirty();
    SetPositionAndRotation(position, rotation);
  } else {
    MarkDirty();
  }
  prototype_ = parent_ ? parent_->prototype_ : false;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

Vec3 SceneObject::LocalEulerAngles() const {
  return EulerFromQuat(localRotation_);
}

void SceneObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty();
}

void SceneObject::SetLocalRotation(Quat r) {
  localRotation_ = glm::normalize(r);
  MarkDirty();
}

void SceneObject::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

void SceneObject::MarkDirty() {
  // Invariant: below a dirty object everything is dirty, so a dirty node ends the walk.
  if (dirty_) return;
  dirty_ = true;
  if (watcher_) watcher_->OnObjectChanged(*this);
  for (SceneObject* c : children_) c->MarkDirty();
}

void SceneObject::UpdateWorld() const {
  if (!dirty_) return;
  Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1), localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    worldMatrix_ = parent_->worldMatrix_ * local;
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    worldMatrix_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

const Mat4& SceneObject::WorldMatrix() const {
  UpdateWorld();
  return worldMatrix_;
}

Vec3 SceneObject::Position() const {
  UpdateWorld();
  return Vec3(worldMatrix_[3]);
}

Quat SceneObject::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vec3 SceneObject::LossyScale() const {
  UpdateWorld();
  return worldScale_;
}

Vec3 SceneObject::EulerAngles() const {
  return EulerFromQuat(Rotation());
}

void SceneObject::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? Vec3(glm::inverse(parent_->WorldMatrix()) * Vec4(p, 1)) : p);
}

void SceneObject::SetRotation(Quat r) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}

void SceneObject::SetPositionAndRotation(Vec3 p, Quat r) {
  SetPosition(p);
  SetRotation(r);
}

void SceneObject::LookAt(Vec3 worldPoint, Vec3 up) {
  const Vec3 direction = worldPoint - Position();
  if (Normalized(direction) == Vec3(0)) return;
  SetRotation(LookRotation(direction, up));
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
  return Vec3(WorldMatrix() * Vec4(local, 1));
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(WorldMatrix()) * Vec4(world, 1));
}

Component& SceneObject::AddComponent(const ComponentType& type) {
  std::unique_ptr<Component> owned = type.create();
  Component& c = *owned;
  c.object_ = this;
  c.type_ = &type;
  owned_.push_back(std::move(owned));
  components_.push_back(&c);
  if (!pendingCreation_) scene_->Refresh(c);
  return c;
}

}  // namespace sky
