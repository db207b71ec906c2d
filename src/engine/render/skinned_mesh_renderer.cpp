#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(SkinnedMeshRenderer);

SkinnedMeshRenderer::~SkinnedMeshRenderer() {
  if (registryIndex_ >= 0) Graphics().Remove(*this);
}

void SkinnedMeshRenderer::OnEnable() {
  Resolve();
  Graphics().Add(*this);
}

void SkinnedMeshRenderer::OnDisable() {
  Graphics().Remove(*this);
}

void SkinnedMeshRenderer::FindBones() const {
  bonesOf_ = ResolvedMesh();
  data_ = MeshLibrary::Get(Graphics().MeshNameOf(bonesOf_));
  const int count = data_ ? std::min(static_cast<int>(data_->bones.size()), kMaxMeshBones) : 0;
  for (int i = 0; i < kMaxMeshBones; ++i)
    bones_[i] =
        i < count ? Object().FindDescendant(data_->bones[static_cast<size_t>(i)].name) : nullptr;
  boneCount_ = count;
}

SceneObject* SkinnedMeshRenderer::Bone(int index) const {
  if (bonesOf_ != ResolvedMesh()) FindBones();
  return index >= 0 && index < boneCount_ ? bones_[index].Get() : nullptr;
}

DrawInstance SkinnedMeshRenderer::Instance(std::vector<BoneMatrix>& bones) const {
  if (bonesOf_ != ResolvedMesh()) FindBones();
  DrawInstance d{ResolvedMesh(), ResolvedMaterial(), Object().WorldMatrix(), LinearTint(),
                 Object().Layer()};
  if (boneCount_ == 0) return d;
  // Each bone's world matrix carries the mesh's rest-pose vertices to where the bone is now.
  auto placed = [&](int i, const SceneObject& bone) {
    return bone.WorldMatrix() * data_->bones[static_cast<size_t>(i)].inverseRest;
  };
  if (const SceneObject* root = bones_[0].Get()) d.transform = placed(0, *root);
  d.firstBone = static_cast<int>(bones.size());
  d.boneCount = boneCount_;
  for (int i = 0; i < boneCount_; ++i) {
    const SceneObject* bone = bones_[i].Get();
    bones.push_back(BoneMatrix::From(bone ? placed(i, *bone) : d.transform));
  }
  return d;
}

}  // namespace sky
