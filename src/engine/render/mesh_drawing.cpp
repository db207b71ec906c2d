#include "engine/render/mesh_drawing.h"

#include <string>

#include "engine/render/color_space.h"

namespace sky {

void MeshDrawing::Resolve() {
  meshId_ = Graphics().FindMesh(mesh.name);
  materialId_ = material.Empty() ? MaterialLibrary::At(0) : Graphics().FindMaterial(material.name);
}

void MeshDrawing::OnCreate() {
  Resolve();
}

bool MeshDrawing::SetMesh(std::string_view name) {
  mesh.name = std::string(name);
  meshId_ = Graphics().FindMesh(name);
  return static_cast<bool>(meshId_);
}

bool MeshDrawing::SetMaterial(std::string_view name) {
  material.name = std::string(name);
  materialId_ = Graphics().FindMaterial(name);
  return static_cast<bool>(materialId_);
}

Color MeshDrawing::LinearTint() const {
  if (!(tintFrom_ == color)) {
    tintFrom_ = color;
    tint_ = LinearFromSrgb(color);
  }
  return tint_;
}

}  // namespace sky
