// A field that names a template (a prefab): data gives the template's name, the game gets its
// prototype to instantiate with World::Instantiate.
#pragma once

#include <string>

#include "platform/scene/handle.h"

namespace sky {

class SceneObject;

struct TemplateRef {
  std::string name;
  Ref<SceneObject> prototype;

  // Null when no template was named or its prototype is gone.
  SceneObject* Prototype() const;
  explicit operator bool() const { return Prototype() != nullptr; }
  friend bool operator==(const TemplateRef& a, const TemplateRef& b);
};

}  // namespace sky
