#include "platform/render/graphics.h"

#include "platform/render/mesh_data.h"

namespace sky {

Graphics::Graphics(World& world) : world_(world) { instances_.reserve(4096); }
Graphics::~Graphics() = default;

MeshId Graphics::FindMesh(std::string_view /*name*/) const { return -1; }
MaterialId Graphics::FindMaterial(std::string_view /*name*/) const { return -1; }
const Material* Graphics::GetMaterial(MaterialId /*id*/) const { return nullptr; }

void Graphics::DrawMesh(MeshId mesh, MaterialId material, const Mat4& transform, Color tint,
                        int layer) {
  if (mesh < 0) return;
  instances_.push_back({mesh, material, transform, tint, layer});
}

}  // namespace sky
