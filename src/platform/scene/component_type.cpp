#include "platform/scene/component_type.h"

#include <algorithm>

namespace sky {

namespace {
std::vector<const ComponentType*>& Registry() {
  static std::vector<const ComponentType*> types;
  return types;
}
}  // namespace

void ComponentTypes::Register(const ComponentType& type) {
  auto& types = Registry();
  if (std::find(types.begin(), types.end(), &type) == types.end()) types.push_back(&type);
}

const ComponentType* ComponentTypes::Find(std::string_view name) {
  for (const ComponentType* t : Registry())
    if (t->name == name) return t;
  return nullptr;
}

const std::vector<const ComponentType*>& ComponentTypes::All() { return Registry(); }

}  // namespace sky
