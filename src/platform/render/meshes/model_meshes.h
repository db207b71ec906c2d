// Internal to the meshes folder: each source hands its named builders to the one registration
// list in model_meshes.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/render/mesh_data.h"
#include "platform/render/meshes/figure_rig.h"

namespace sky::meshes {

struct NamedBuilder {
  std::string name;
  MeshLibrary::Builder build;
};

std::vector<NamedBuilder> FigureMeshes();
std::vector<NamedBuilder> GateMeshes();
std::vector<NamedBuilder> PropMeshes();
std::vector<NamedBuilder> PlatformMeshes();

FigureRig BuildFigureRig(FigureKind kind, int variant);

}  // namespace sky::meshes
