// The basic shapes every scene can use, registered in the MeshLibrary: "Cube" (1 unit, centred),
// "Sphere" (diameter 1), "Cylinder" (diameter 1, height 1, along y, centred), "Quad" (1 x 1 in
// the xy plane, facing -z) and "Plane" (1 x 1 in the xz plane, facing up).
#pragma once

#include "engine/render/mesh_data.h"

namespace sky {

// Idempotent; Graphics calls it, so the shapes exist without relying on static initialisers
// (which a static library drops from unreferenced objects).
void RegisterPrimitives();

// Appends a triangle whose face points along `outward`, wound counter-clockwise as seen from
// that side on our left-handed screen (x right, y up), which is the winding MeshData asks for.
void AddOrientedTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 outward);

}  // namespace sky
