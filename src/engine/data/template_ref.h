// A field that names a template (a prefab): data gives the template's name, the game gets its
// prototype to instantiate with World::Instantiate. TypedTemplateRef<T> names only a template
// whose root carries a T, so a gate spawner cannot be handed an enemy by mistake.
#pragma once

#include <string>

#include "engine/fwd.h"
#include "engine/scene/handle.h"

namespace sky {

struct TemplateRef {
  std::string name;
  Ref<SceneObject> prototype;

  // Null when no template was named or its prototype is gone.
  SceneObject* Prototype() const;
  explicit operator bool() const { return Prototype() != nullptr; }
  friend bool operator==(const TemplateRef& a, const TemplateRef& b);
};

// Checked by the loader; at run time it is a TemplateRef. T is the component type the template's
// root must carry.
template <class T>
struct TypedTemplateRef : TemplateRef {};

}  // namespace sky
