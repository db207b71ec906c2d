// Meshes as CPU-side data: made in code, named in a library, uploaded by the GL renderer. They
// exist in headless runs too, so data checks can tell a missing mesh name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/math.h"

namespace sky {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Color color;  // linear; multiplied by the material's colour and the instance tint
};

// The most bones a skinned mesh may have: the renderer keeps this many bone slots per instance.
inline constexpr int kMaxMeshBones = 8;

// A skinned mesh's bone: the descendant object it follows, found by name, and the inverse of
// its rest place in mesh space (the vertices are stored in the rest pose).
struct MeshBone {
  std::string name;
  Mat4 inverseRest{1};
};

// Per vertex of a skinned mesh: the one bone that moves it (parts are rigid), and whether the
// material and tint colour it (1) or it keeps its own colours, like a figure's gear (0).
struct VertexSkin {
  float bone = 0;
  float colored = 1;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
  // Skinned meshes only: empty for a rigid mesh, else one entry per vertex.
  std::vector<MeshBone> bones;
  std::vector<VertexSkin> skin;
  bool Skinned() const { return !bones.empty(); }
};

// The vertices of `mesh` with each normal replaced by the average direction of the normals of
// every vertex at the same position: what an outline hull is pushed out along, so a faceted mesh,
// whose corners carry one vertex per face, swells as one closed shell instead of breaking into
// its faces. A position whose normals cancel keeps its own.
std::vector<Vertex> HullVertices(const MeshData& mesh);

// A mesh named like another with this suffix is its far detail: the renderer draws it instead
// wherever the other would cover only a few pixels; the tiny detail, where it would cover fewer
// still (a crowd seen whole); the speck, fewer again (a packed crowd seen from afar).
inline constexpr std::string_view kFarMeshSuffix = "@far";
inline constexpr std::string_view kTinyMeshSuffix = "@tiny";
inline constexpr std::string_view kSpeckMeshSuffix = "@speck";

// Named meshes. Builders run once, on first use.
class MeshLibrary {
 public:
  using Builder = MeshData (*)();
  // Called from static initialisers of the mesh sources.
  static bool Register(std::string_view name, Builder builder);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
  // Null when no mesh has that name.
  static const MeshData* Get(std::string_view name);
};

}  // namespace sky
