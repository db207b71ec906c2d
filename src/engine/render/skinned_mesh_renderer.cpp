#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "engine/render/color_space.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(SkinnedMeshRenderer);

SkinnedMeshRenderer::~SkinnedMeshRenderer() {
  if (registryIndex_ >= 0) Graphics().Remove(*this);
}

void SkinnedMeshRenderer::Resolve() {
  meshId_ = Graphics().FindMesh(mesh.name);
  materialId_ = material.Empty() ? MaterialLibrary::At(0) : Graphics().FindMaterial(material.name);
}

void SkinnedMeshRenderer::OnCreate() {
  Resolve();
}

void SkinnedMeshRenderer::OnEnable() {
  Resolve();
  Graphics().Add(*this);
}

void SkinnedMeshRenderer::OnDisable() {
  Graphics().Remove(*this);
}

bool SkinnedMeshRenderer::SetMesh(std::string_view name) {
  mesh.name = std::string(name);
  meshId_ = Graphics().FindMesh(name);
  return static_cast<bool>(meshId_);
}

bool SkinnedMeshRenderer::SetMaterial(std::string_view name) {
  material.name = std::string(name);
  materialId_ = Graphics().FindMaterial(name);
  return static_cast<bool>(materialId_);
}

void SkinnedMeshRenderer::FindBones() const {
  bonesOf_ = meshId_;
  data_ = MeshLibrary::Get(Graphics().MeshNameOf(meshId_));
  const int count = data_ ? std::min(static_cast<int>(data_->bones.size()), kMaxMeshBones) : 0;
  for (int i = 0; i < kMaxMeshBones; ++i)
    bones_[i] =
        i < count ? Object().FindDescendant(data_->bones[static_cast<size_t>(i)].name) : nullptr;
  boneCount_ = count;
}

SceneObject* SkinnedMeshRenderer::Bone(int index) const {
  if (bonesOf_ != meshId_) FindBones();
  return index >= 0 && index < boneCount_ ? bones_[index].Get() : nullptr;
}

DrawInstance SkinnedMeshRenderer::Instance(std::vector<BoneMatrix>& bones) const {
  if (!(tintFrom_ == color)) {
    tintFrom_ = color;
    tint_ = LinearFromSrgb(color);
  }
  if (bonesOf_ != meshId_) FindBones();
  DrawInstance d{meshId_, materialId_, Object().WorldMatrix(), tint_, Object().Layer()};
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
