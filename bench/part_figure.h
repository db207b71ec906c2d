// A figure of the rig drawn the old way, one mesh renderer per part (body parts and gear) under
// the same bones the skinned figure has: what the render bench and the render test compare the
// one skinned instance with.
#pragma once

#include "art/figure_rig.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"

namespace sky::bench {

// Team-coloured parts draw with `material`; gear carries its own colours and draws with "Default".
inline void AddPartFigure(World& world, SceneObject& root, const FigureRig& rig,
                          const char* material) {
  for (const FigurePart& p : rig.parts) {
    SceneObject* parent = p.parent.empty() ? &root : root.FindDescendant(p.parent);
    SceneObject& o = world.Scene().CreateObject(p.name, parent);
    o.SetLocalPosition(p.localPosition);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(p.mesh);
    r.SetMaterial(p.teamColored ? material : "Default");
  }
}

}  // namespace sky::bench
