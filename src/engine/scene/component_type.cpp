#include "engine/scene/component_type.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sky {

namespace {
std::vector<const ComponentType*>& Registry() {
  static std::vector<const ComponentType*> types;
  return types;
}
}  // namespace

void ComponentTypes::Register(const ComponentType& type) {
  auto& types = Registry();
  if (std::find(types.begin(), types.end(), &type) != types.end()) return;
  if (const ComponentType* clash = ComponentTypes::Find(type.name)) {
    // Runs before main, so there is no log yet; scene data would silently get the first type.
    std::fprintf(stderr, "skydrop: two component types are registered as \"%s\"\n",
                 clash->name.c_str());
    std::abort();
  }
  types.push_back(&type);
}

const ComponentType* ComponentTypes::Find(std::string_view name) {
  for (const ComponentType* t : Registry())
    if (t->name == name) return t;
  return nullptr;
}

const std::vector<const ComponentType*>& ComponentTypes::All() {
  return Registry();
}

}  // namespace sky
