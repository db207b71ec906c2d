#include "engine/render/material_library.h"

#include <deque>

#include "engine/render/color_space.h"

namespace sky {

namespace {

Material Builtin(const char* name, Color srgb, bool lit = true) {
  return {name, LinearFromSrgb(srgb), lit};
}

// A deque keeps element addresses when materials are added, so Get's pointers stay valid.
std::deque<Material>& Table() {
  static std::deque<Material> table = {
      Builtin("Default", {1, 1, 1, 1}),  // id 0: what a missing material falls back to
      Builtin("Marker", {1.0f, 1.0f, 1.0f, 1}, false),
      Builtin("Line", {1.0f, 1.0f, 1.0f, 1}, false),
      Builtin("Unlit", {1.0f, 1.0f, 1.0f, 1}, false),
  };
  return table;
}

}  // namespace

MaterialId MaterialLibrary::Define(const Material& material) {
  auto& table = Table();
  const MaterialId existing = Find(material.name);
  if (existing) {
    table[existing.index] = material;
    return existing;
  }
  table.push_back(material);
  return At(static_cast<uint32_t>(table.size() - 1));
}

MaterialId MaterialLibrary::Find(std::string_view name) {
  const auto& table = Table();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].name == name) return At(static_cast<uint32_t>(i));
  return {};
}

const Material* MaterialLibrary::Get(MaterialId id) {
  const auto& table = Table();
  if (id != At(id.index) || id.index >= table.size()) return nullptr;
  return &table[id.index];
}

int MaterialLibrary::Count() {
  return static_cast<int>(Table().size());
}

std::vector<std::string> MaterialLibrary::Names() {
  std::vector<std::string> names;
  for (const Material& m : Table()) names.push_back(m.name);
  return names;
}

}  // namespace sky
