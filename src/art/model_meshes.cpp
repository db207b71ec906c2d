// Registers every model mesh of this folder from a static initialiser (the game library is linked
// whole), and looks up the figure rigs those meshes make up.
#include "art/model_meshes.h"

#include <algorithm>

#include "engine/render/meshes/mesh_builder.h"

namespace sky {

namespace {

std::vector<std::string> RegisterAll() {
  std::vector<std::string> names;
  for (auto list :
       {meshes::FigureMeshes, meshes::GateMeshes, meshes::PropMeshes, meshes::PlatformMeshes}) {
    for (const meshes::NamedBuilder& entry : list()) {
      MeshLibrary::Register(entry.name, entry.build);
      names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string>& Registered() {
  static const std::vector<std::string> names = RegisterAll();
  return names;
}

[[maybe_unused]] const bool registered = !Registered().empty();

}  // namespace

const std::vector<std::string>& ModelMeshNames() {
  return Registered();
}

const FigurePart* FigureRig::Find(std::string_view name) const {
  for (const FigurePart& part : parts)
    if (part.name == name) return &part;
  return nullptr;
}

const FigureRig& FigureRigFor(FigureKind kind, int variant) {
  static const auto rigs = [] {
    std::array<std::array<FigureRig, kFigureVariantCount>, 4> all;
    for (int k = 0; k < 4; ++k)
      for (int v = 0; v < kFigureVariantCount; ++v)
        all[k][v] = meshes::BuildFigureRig(static_cast<FigureKind>(k), v);
    return all;
  }();
  const int v = kind == FigureKind::Ally ? std::clamp(variant, 0, kFigureVariantCount - 1) : 0;
  return rigs[static_cast<std::size_t>(kind)][static_cast<std::size_t>(v)];
}

}  // namespace sky
