// The game's model meshes, registered in MeshLibrary at start: figures, the helicopter and
// cannon, gates and their labels, platforms and props. Each source of this folder hands its
// named builders to the one registration list in model_meshes.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "art/figure_rig.h"
#include "engine/render/mesh_data.h"

namespace sky {

// The meshes the game adds to MeshLibrary (besides the engine's primitives), in name order.
// Tests and data checks use it to tell the game's models from the primitives.
const std::vector<std::string>& ModelMeshNames();

// A gate label as glyph meshes: each character's mesh and the x of its cell's left edge, the
// whole line centred on x = 0. Spaces and unknown characters only advance.
struct GlyphPlacement {
  std::string mesh;
  float x = 0;
};
std::vector<GlyphPlacement> LayoutLabel(std::string_view text);

// Mesh name of a gate-label character ("Glyph/7", "Glyph/Plus", "Glyph/Times"); empty if none.
std::string GlyphMeshName(char c);

namespace meshes {

struct NamedBuilder {
  std::string name;
  MeshLibrary::Builder build;
};

std::vector<NamedBuilder> FigureMeshes();
std::vector<NamedBuilder> GateMeshes();
std::vector<NamedBuilder> PropMeshes();
std::vector<NamedBuilder> PlatformMeshes();

FigureRig BuildFigureRig(FigureKind kind, int variant);

}  // namespace meshes
}  // namespace sky
