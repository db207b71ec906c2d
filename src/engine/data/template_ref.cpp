#include "engine/data/template_ref.h"

#include "engine/scene/scene_object.h"

namespace sky {

SceneObject* TemplateRef::Prototype() const {
  return prototype.Get();
}

bool operator==(const TemplateRef& a, const TemplateRef& b) {
  return a.name == b.name && a.prototype == b.prototype;
}

}  // namespace sky
