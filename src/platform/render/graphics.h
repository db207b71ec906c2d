// What the scene asks to be drawn, kept by the world in windowed and headless runs alike: named
// meshes and materials, this frame's instances, lines, and the global shader parameters. The GL
// renderer reads it each frame; headless runs simply never draw it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace sky {

class World;

using MeshId = int;      // -1: none
using MaterialId = int;  // -1: none

struct Material {
  std::string name;
  Color color;      // linear
  bool lit = true;  // false: flat colour (UI-like markers, particles)
};

// One instance for this frame, grouped by mesh and material into one draw call each.
struct DrawInstance {
  MeshId mesh = -1;
  MaterialId material = -1;
  Mat4 transform{1};
  Color tint;
  int layer = 0;  // render layer; some layers are drawn with an outline
};

class Graphics {
 public:
  explicit Graphics(World& world);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  MeshId FindMesh(std::string_view name) const;
  MaterialId FindMaterial(std::string_view name) const;
  const Material* GetMaterial(MaterialId id) const;

  // Drawn this frame only; particles and procedural effects call it every frame.
  void DrawMesh(MeshId mesh, MaterialId material, const Mat4& transform, Color tint = {},
                int layer = 0);
  const std::vector<DrawInstance>& Instances() const { return instances_; }
  // Called by the frame loop once the frame was drawn.
  void EndFrame() { instances_.clear(); }

 private:
  World& world_;
  std::vector<DrawInstance> instances_;
};

}  // namespace sky
