/*
 * Maps mesh names to builder functions and builds a mesh when Get first asks for it. Has and Names
 * look at the names alone, so checking data builds nothing.
 */
#include "platform/render/mesh_data.h"

#include <map>
#include <memory>

namespace sky {

namespace {
struct Entry {
  MeshLibrary::Builder builder;
  std::unique_ptr<MeshData> built;
};
// A function-local static exists as soon as it is asked for, so Register works whatever order
// static initialisers run in. std::less<> allows lookup by string_view without making a string.
std::map<std::string, Entry, std::less<>>& Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}
}  // namespace

bool MeshLibrary::Register(std::string_view name, Builder builder) {
  // Registering a name again replaces the builder and drops the mesh already built, which ends the
  // life of pointers Get returned for it.
  Entries()[std::string(name)] = Entry{builder, nullptr};
  return true;
}

bool MeshLibrary::Has(std::string_view name) { return Entries().find(name) != Entries().end(); }

std::vector<std::string> MeshLibrary::Names() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Entries()) names.push_back(name);
  return names;
}

const MeshData* MeshLibrary::Get(std::string_view name) {
  auto it = Entries().find(name);
  if (it == Entries().end()) return nullptr;
  if (!it->second.built) it->second.built = std::make_unique<MeshData>(it->second.builder());
  return it->second.built.get();
}

}  // namespace sky
