// Draws one skinned mesh (a whole figure: its body parts and gear merged) as one instance, each
// vertex moved by the bone it belongs to. The bones are descendant objects named by the mesh
// (MeshBone), posed by whoever moves them: the animator, a ragdoll's bodies. A bone that is not
// found stays at its rest place. While live it is listed in the world's Graphics.
#pragma once

#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/mesh_drawing.h"
#include "engine/scene/handle.h"

namespace sky {

class SkinnedMeshRenderer : public MeshDrawing {
 public:
  // This frame's instance, with its bones' world matrices appended to `bones`. It stands where
  // the first bone's pose puts the mesh's origin (a ragdoll's pelvis carries the figure off), or
  // at the object when that bone is missing.
  DrawInstance Instance(std::vector<BoneMatrix>& bones) const;
  // The bone objects found, by the mesh's bone order; none where one is missing.
  int BoneCount() const { return boneCount_; }
  SceneObject* Bone(int index) const;

  void OnEnable() override;
  void OnDisable() override;
  ~SkinnedMeshRenderer() override;

 private:
  friend class Graphics;
  void FindBones() const;

  int registryIndex_ = -1;
  // Bones are looked up once per mesh, on the first frame drawn: a copy's parts exist by then.
  mutable MeshId bonesOf_;
  mutable const MeshData* data_ = nullptr;
  mutable Ref<SceneObject> bones_[kMaxMeshBones];
  mutable int boneCount_ = 0;
};

}  // namespace sky
