// Draws one mesh with one material at its scene object's transform and render layer. Data names
// the mesh and the material; a name no library knows is a load error. While live it is listed in
// the world's Graphics, which the renderer reads every frame.
#pragma once

#include "engine/render/graphics.h"
#include "engine/render/mesh_drawing.h"

namespace sky {

class MeshRenderer : public MeshDrawing {
 public:
  // This frame's instance: the object's world matrix and layer, the tint in linear space.
  DrawInstance Instance() const;

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

 private:
  friend class Graphics;

  int registryIndex_ = -1;
};

}  // namespace sky
