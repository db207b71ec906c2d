#include "engine/scene/part_builder.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace sky {

bool ObjectPartBuilder::Has(std::string_view name) const {
  for (const SceneObject* c : owner_.Children())
    if (c->Name() == name) return true;
  return false;
}

SceneObject* ObjectPartBuilder::Add(std::string_view name, std::string_view parent) {
  auto it = parent.empty() ? added_.end() : added_.find(std::string(parent));
  SceneObject& under = it == added_.end() ? owner_ : *it->second;
  SceneObject& part = owner_.GetScene().CreateObject(std::string(name), &under);
  part.SetLayer(under.Layer());
  added_[std::string(name)] = &part;
  return &part;
}

Component* ObjectPartBuilder::AddComponent(std::string_view part, const ComponentType& type) {
  auto it = added_.find(std::string(part));
  return it == added_.end() ? nullptr : &it->second->AddComponent(type);
}

}  // namespace sky
