#include "engine/data/field_reader.h"

#include "engine/data/field_types.h"
#include "engine/scene/scene_object.h"

namespace sky {

bool FieldReader::FindTemplateWith(std::string_view name, const ComponentRefType& rootType,
                                   Ref<SceneObject>& out, std::string& why) {
  if (!FindTemplate(name, out, why)) return false;
  const SceneObject* root = out.Get();
  if (!root) return true;
  for (const Component* c : root->Components())
    if (rootType.Accepts(*c)) return true;
  why = "template \"" + std::string(name) + "\" has no " + rootType.TargetName() + " on its root";
  out.Reset();
  return false;
}

}  // namespace sky
