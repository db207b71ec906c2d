// A scene object: a named node of the scene tree with a transform, an active flag, a layer and
// components. Objects live in slots owned by the scene; hold them through Ref<SceneObject>.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"

namespace sky {

// Told when an object's world pose may have changed (its own move or an ancestor's) or its layer
// did: once, and again only after its pose was read. An object has at most one watcher (the
// physics world, while the object carries a live collider), which keeps a pointer of its own on it.
class ObjectWatcher {
 public:
  virtual void OnObjectChanged(SceneObject& object) = 0;

 protected:
  ~ObjectWatcher() = default;
};

class SceneObject final : public Handled {
 public:
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  sky::Scene& GetScene() const { return *scene_; }
  // The engine this object's scene belongs to.
  World& GetWorld() const;

  // Activation. Deactivating notifies components, stops their routines and hides the subtree.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Physics and render layer number (0..31).
  int Layer() const { return layer_; }
  void SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    if (watcher_) watcher_->OnObjectChanged(*this);
  }

  void SetWatcher(ObjectWatcher* watcher, void* tag) {
    watcher_ = watcher;
    watchTag_ = tag;
  }
  void* WatchTag() const { return watchTag_; }

  // Hierarchy. With keepWorldPose the object stays where it is in the world; otherwise its
  // local values are kept and it moves with its new parent.
  SceneObject* Parent() const { return parent_; }
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  std::span<SceneObject* const> Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  SceneObject* Child(int index) const;
  // Descendant by a path of names separated by '/', e.g. "Cannon/Barrel"; null when missing.
  SceneObject* Find(std::string_view path) const;
  // The first descendant of that name, depth first (a figure's "Pelvis" wherever its rig put it).
  SceneObject* FindDescendant(std::string_view name) const;
  SceneObject& Root() const;
  bool IsDescendantOf(const SceneObject& ancestor) const;
  // "Root/Child/Object": how data and messages name this object.
  std::string Path() const;

  // Local transform, relative to the parent.
  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const;
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat r);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

  // World transform.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  Vec3 EulerAngles() const;
  const Mat4& WorldMatrix() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat r);
  void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat r);
  Vec3 Forward() const { return Rotation() * kForward; }
  Vec3 Up() const { return Rotation() * kUp; }
  Vec3 Right() const { return Rotation() * kRight; }
  void LookAt(Vec3 worldPoint, Vec3 up = kUp);
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
  void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }

  // Components.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(TypeOf<T>()));
  }
  Component& AddComponent(const ComponentType& type);
  std::span<Component* const> Components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (Component* c : components_) {
      // The exact type is the common case and spares the dynamic_cast.
      if (*c->type_->info == typeid(T)) return static_cast<T*>(c);
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneObject* c : children_)
      if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    for (SceneObject* c : children_) c->GetComponentsInChildren(out, includeInactive);
  }

  // Queued for destruction at the end of this frame.
  bool IsDestroying() const { return destroying_; }
  // Survives scene loads (set on root objects by the scene manager).
  bool IsKeptAlive() const { return Root().keepAlive_; }
  // Template prototypes: never active, never part of a scene.
  bool IsPrototype() const { return prototype_; }

 private:
  friend class Scene;
  SceneObject(sky::Scene& scene, std::string name);

  void MarkDirty();
  void UpdateWorld() const;
  void RefreshActive(bool parentActive);

  sky::Scene* scene_;
  std::string name_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<Component*> components_;
  std::vector<std::unique_ptr<Component>> owned_;

  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 worldMatrix_{1};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1};
  mutable bool dirty_ = true;

  int layer_ = 0;
  ObjectWatcher* watcher_ = nullptr;
  void* watchTag_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool keepAlive_ = false;
  bool prototype_ = false;
  bool pendingCreation_ = false;  // built inside a creation batch that has not finished
  size_t ownedIndex_ = 0;
};

}  // namespace sky
