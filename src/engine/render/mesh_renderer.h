// Draws one mesh with one material at its scene object's transform and render layer. Data names
// the mesh and the material; a name no library knows is a load error. While live it is listed in
// the world's Graphics, which the renderer reads every frame.
#pragma once

#include <string_view>

#include "engine/render/asset_name.h"
#include "engine/render/graphics.h"
#include "engine/scene/component.h"

namespace sky {

class MeshRenderer : public Component {
 public:
  MeshName mesh;
  MaterialName material;
  Color color;  // tint as data writes it (sRGB); multiplies the material's colour

  void Reflect(Fields& f) override {
    f("mesh", mesh);
    f("material", material);
    f("color", color, kUnitInterval);
  }

  // False, drawing nothing (or the default material), when the library has no such name.
  bool SetMesh(std::string_view name);
  bool SetMaterial(std::string_view name);
  void SetColor(Color srgb) { color = srgb; }

  MeshId ResolvedMesh() const { return meshId_; }
  MaterialId ResolvedMaterial() const { return materialId_; }
  // This frame's instance: the object's world matrix and layer, the tint in linear space.
  DrawInstance Instance() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

 private:
  friend class Graphics;
  void Resolve();

  MeshId meshId_;
  MaterialId materialId_;
  int registryIndex_ = -1;
  // The tint is converted once per change, not once per frame.
  mutable Color tintFrom_{-1, -1, -1, -1};
  mutable Color tint_;
};

}  // namespace sky
