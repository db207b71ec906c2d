#include "engine/render/mesh_renderer.h"

#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(MeshRenderer);

MeshRenderer::~MeshRenderer() {
  if (registryIndex_ >= 0) Graphics().Remove(*this);
}

void MeshRenderer::OnEnable() {
  Resolve();
  Graphics().Add(*this);
}

void MeshRenderer::OnDisable() {
  Graphics().Remove(*this);
}

DrawInstance MeshRenderer::Instance() const {
  return {ResolvedMesh(), ResolvedMaterial(), Object().WorldMatrix(), LinearTint(),
          Object().Layer()};
}

}  // namespace sky
