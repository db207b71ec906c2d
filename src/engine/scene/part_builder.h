// Where a component that makes its own part objects (a model's rotors, doors and bones) puts
// them. The loader runs Component::OnBuildParts right after the component's fields are read, so
// the parts exist before any OnCreate and data may name them by path; `check` runs it with a
// builder that only notes their names, so it can tell a good part path from a bad one.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/fwd.h"
#include "engine/scene/component_type.h"

namespace sky {

class PartBuilder {
 public:
  virtual ~PartBuilder() = default;
  // Whether the owner already has a child (a part or an object of the data) by that name.
  virtual bool Has(std::string_view name) const = 0;
  // A new part `name` under the part `parent` added before, or under the owner for an empty
  // `parent` (or one not added). Null while data is only checked: there are no objects then.
  virtual SceneObject* Add(std::string_view name, std::string_view parent = {}) = 0;
  // Gives the part `part` (added before) a component of `type`: the new component in a real
  // build; null while data is only checked, which notes the type so data may name the component.
  virtual Component* AddComponent(std::string_view part, const ComponentType& type) = 0;
  template <class T>
  T* AddComponent(std::string_view part) {
    return static_cast<T*>(AddComponent(part, TypeOf<T>()));
  }
};

// Makes the parts as objects under `owner`: what the loader uses, and a component created in
// code that builds its parts itself.
class ObjectPartBuilder final : public PartBuilder {
 public:
  explicit ObjectPartBuilder(SceneObject& owner) : owner_(owner) {}
  bool Has(std::string_view name) const override;
  SceneObject* Add(std::string_view name, std::string_view parent = {}) override;
  Component* AddComponent(std::string_view part, const ComponentType& type) override;

 private:
  SceneObject& owner_;
  std::unordered_map<std::string, SceneObject*> added_;
};

}  // namespace sky
