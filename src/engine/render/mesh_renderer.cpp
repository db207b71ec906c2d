#include "engine/render/mesh_renderer.h"

#include "engine/render/color_space.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(MeshRenderer);

MeshRenderer::~MeshRenderer() {
  if (registryIndex_ >= 0) Graphics().Remove(*this);
}

void MeshRenderer::Resolve() {
  meshId_ = Graphics().FindMesh(mesh.name);
  materialId_ = material.Empty() ? MaterialLibrary::At(0) : Graphics().FindMaterial(material.name);
}

void MeshRenderer::OnCreate() {
  Resolve();
}

void MeshRenderer::OnEnable() {
  // Names set by code between creation and enabling take effect here.
  Resolve();
  Graphics().Add(*this);
}

void MeshRenderer::OnDisable() {
  Graphics().Remove(*this);
}

bool MeshRenderer::SetMesh(std::string_view name) {
  mesh.name = std::string(name);
  meshId_ = Graphics().FindMesh(name);
  return static_cast<bool>(meshId_);
}

bool MeshRenderer::SetMaterial(std::string_view name) {
  material.name = std::string(name);
  materialId_ = Graphics().FindMaterial(name);
  return static_cast<bool>(materialId_);
}

DrawInstance MeshRenderer::Instance() const {
  if (!(tintFrom_ == color)) {
    tintFrom_ = color;
    tint_ = LinearFromSrgb(color);
  }
  return {meshId_, materialId_, Object().WorldMatrix(), tint_, Object().Layer()};
}

}  // namespace sky
