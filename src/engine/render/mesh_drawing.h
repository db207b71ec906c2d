// What a component that draws a mesh names and resolves: the mesh, the material and the tint as
// data writes them, the ids the world's Graphics gives those names, and the tint in linear space.
// The mesh renderer and the skinned one share it; each keeps its own place in Graphics' lists.
#pragma once

#include <string_view>

#include "engine/render/asset_name.h"
#include "engine/render/graphics.h"
#include "engine/scene/component.h"

namespace sky {

class MeshDrawing : public Component {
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

  void OnCreate() override;

 protected:
  MeshDrawing() = default;

  // Looks the names up again: names set by code between creation and enabling take effect here.
  void Resolve();
  // The tint in linear space, converted once per change, not once per frame.
  Color LinearTint() const;

 private:
  MeshId meshId_;
  MaterialId materialId_;
  mutable Color tintFrom_{-1, -1, -1, -1};
  mutable Color tint_;
};

}  // namespace sky
