// What the scene asks to be drawn, kept by the world in windowed and headless runs alike: named
// meshes and materials, the live mesh and line renderers, this frame's extra instances, the
// outline layers, the light and the global shader parameters. The GL renderer reads it each
// frame; headless runs simply never draw it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/material_library.h"
#include "engine/scene/live_list.h"
#include "engine/scene/math.h"

namespace sky {

class MeshRenderer;
class SkinnedMeshRenderer;
class LineRenderer;

struct MeshTag;
// Mesh ids are handed out on first lookup and never taken back, so a handed-out id stays live
// (generation 1) for the run; the default id names none.
using MeshId = Id<MeshTag>;

// One instance for this frame, grouped by mesh and material into one draw call each.
struct DrawInstance {
  MeshId mesh;
  MaterialId material;
  // Where the mesh stands; a skinned one's bones place its vertices, and this only says where
  // it is seen from (culling, detail, outline width).
  Mat4 transform{1};
  Color tint;     // linear
  int layer = 0;  // render layer; some layers are drawn with an outline
  // A skinned mesh's bone matrices in the frame's bone list; none (-1): each bone at `transform`.
  int firstBone = -1;
  int boneCount = 0;
};

// One particle of this frame: its run's mesh, unrotated, at `position`, scaled by `size`. Far
// cheaper to hand over and draw than a whole instance.
struct ParticleInstance {
  Vec3 position{0};
  float size = 0;
  Color tint;  // linear
};

// Particles drawn alike: one mesh, material and layer, `count` of them from `first` on.
struct ParticleRun {
  MeshId mesh;
  MaterialId material;
  int layer = 0;
  int first = 0;
  int count = 0;
};

// A bone's world matrix of this frame as the renderer uploads it: the first three rows of an
// affine matrix (the fourth is 0, 0, 0, 1).
struct BoneMatrix {
  Vec4 rows[3];
  static BoneMatrix From(const Mat4& m) {
    return {{{m[0][0], m[1][0], m[2][0], m[3][0]},
             {m[0][1], m[1][1], m[2][1], m[3][1]},
             {m[0][2], m[1][2], m[2][2], m[3][2]}}};
  }
};

// How a render layer draws its outline: a hull behind the object, pushed out along the normals.
struct LayerOutline {
  bool enabled = false;
  Color color{1, 1, 1, 1};  // linear
  float width =
      0.006f;  // a fraction of the distance to the camera: the same on screen near and far
};

class Graphics {
 public:
  static constexpr int kLayerCount = 32;

  Graphics();
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // Meshes of the MeshLibrary by name. Ids are handed out on first lookup and stay for the run.
  MeshId FindMesh(std::string_view name) const;
  // Empty for an id that names nothing.
  const std::string& MeshNameOf(MeshId id) const;
  int MeshCount() const { return static_cast<int>(meshNames_.size()); }
  // The id of the mesh at `index` in lookup order.
  static MeshId MeshAt(uint32_t index) { return {index, 1}; }

  // Materials of the MaterialLibrary; index 0 is "Default", which a missing material draws with.
  MaterialId FindMaterial(std::string_view name) const;
  const Material* GetMaterial(MaterialId id) const;
  MaterialId DefineMaterial(const Material& material);
  int MaterialCount() const;

  // Drawn this frame only; particles and procedural effects call it every frame.
  void DrawMesh(MeshId mesh, MaterialId material, const Mat4& transform, Color tint = {},
                int layer = 0);
  const std::vector<DrawInstance>& Instances() const { return instances_; }
  // Room for `count` particles drawn this frame with one mesh, material and layer, for the
  // caller to fill before its next call; empty for a mesh that names nothing.
  std::span<ParticleInstance> DrawParticles(MeshId mesh, MaterialId material, int layer, int count);
  const std::vector<ParticleInstance>& Particles() const { return particles_; }
  const std::vector<ParticleRun>& ParticleRuns() const { return particleRuns_; }
  // Everything to draw now: the live mesh renderers, the skinned ones (their bone matrices in
  // `bones`), then this frame's DrawMesh calls and the particles of outlined layers, whose
  // hulls only whole instances have (the renderer draws the other particles from the runs).
  // Both are cleared first and keep their capacity, so a steady frame allocates nothing.
  void CollectInstances(std::vector<DrawInstance>& out, std::vector<BoneMatrix>& bones) const;
  std::span<MeshRenderer* const> MeshRenderers() const { return meshRenderers_.Items(); }
  std::span<SkinnedMeshRenderer* const> SkinnedRenderers() const {
    return skinnedRenderers_.Items();
  }
  std::span<LineRenderer* const> Lines() const { return lines_.Items(); }
  // Called by the frame loop before a frame's updates draw anew: what the last frame drew
  // stays until then, for a held world to show again.
  void EndFrame() {
    instances_.clear();
    particles_.clear();
    particleRuns_.clear();
  }

  // Global shader parameters by name, kept until set again. Colours are taken as linear.
  void SetGlobalFloat(std::string_view name, float value);
  void SetGlobalColor(std::string_view name, Color value);
  float GlobalFloat(std::string_view name, float fallback = 0) const;
  Color GlobalColor(std::string_view name, Color fallback = {}) const;
  bool HasGlobal(std::string_view name) const;

  // No layer is outlined until data says so (layer_outlines.h); out-of-range layers never are.
  void SetOutline(int layer, const LayerOutline& outline);
  const LayerOutline& Outline(int layer) const;
  bool IsOutlined(int layer) const { return Outline(layer).enabled; }

  // One directional light: the direction towards it, and its linear colour.
  void SetLight(Vec3 towardsLight, Color color);
  Vec3 LightDirection() const { return lightDirection_; }
  Color LightColor() const { return lightColor_; }

 private:
  friend class MeshRenderer;
  friend class SkinnedMeshRenderer;
  friend class LineRenderer;

  struct Global {
    std::string name;
    Vec4 value{0};
  };
  Global* FindGlobal(std::string_view name);
  const Global* FindGlobal(std::string_view name) const;

  // Renderers register while live.
  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  void Add(SkinnedMeshRenderer& r);
  void Remove(SkinnedMeshRenderer& r);
  void Add(LineRenderer& l);
  void Remove(LineRenderer& l);

  mutable std::vector<std::string> meshNames_;
  std::vector<DrawInstance> instances_;
  std::vector<ParticleInstance> particles_;
  std::vector<ParticleRun> particleRuns_;
  LiveList<MeshRenderer> meshRenderers_{1024};
  LiveList<SkinnedMeshRenderer> skinnedRenderers_{1024};
  LiveList<LineRenderer> lines_{16};
  std::vector<Global> globals_;
  LayerOutline outlines_[kLayerCount];
  Vec3 lightDirection_;
  Color lightColor_;
};

}  // namespace sky
