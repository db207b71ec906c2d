#include "art/procedural_model.h"

#include <string>

#include "art/figure_rig.h"
#include "art/helicopter_rig.h"
#include "engine/data/fields.h"
#include "engine/data/layers.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/part_builder.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(ProceduralModel);

namespace {

FigureKind FigureKindOf(ModelKind kind) {
  switch (kind) {
    case ModelKind::Enemy:
      return FigureKind::Enemy;
    case ModelKind::AllyBoss:
      return FigureKind::AllyBoss;
    case ModelKind::ChibiBoss:
      return FigureKind::ChibiBoss;
    default:
      return FigureKind::Ally;
  }
}

// Places a new part object and gives it its mesh; none while data is only checked.
// Adds the part `name` and gives it its place and mesh; a data check learns only the names and
// that the part has a MeshRenderer. True when a real part was made.
bool AddPart(PartBuilder& parts, const std::string& name, const std::string& parent, Vec3 position,
             Vec3 euler, const std::string& mesh, std::string_view material, bool drawn = true) {
  SceneObject* part = parts.Add(name, parent);
  MeshRenderer* renderer = mesh.empty() ? nullptr : parts.AddComponent<MeshRenderer>(name);
  if (!part) return false;
  part->SetLocalPosition(position);
  part->SetLocalEulerAngles(euler);
  if (renderer) {
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    if (!drawn) renderer->SetEnabled(false);
  }
  return true;
}

}  // namespace

void ProceduralModel::Reflect(Fields& f) {
  f("kind", kind);
  f("variant", variant, Range(0, kFigureVariantCount - 1));
  f("material", material);
  f("ragdoll", ragdoll);
}

void ProceduralModel::OnCreate() {
  Build();
}

bool ProceduralModel::IsBuilt() const {
  return Object().Find(RootPart()) != nullptr;
}

const char* ProceduralModel::RootPart() const {
  return kind == ModelKind::Helicopter ? "Body" : "Pelvis";
}

void ProceduralModel::Build() {
  ObjectPartBuilder parts(Object());
  OnBuildParts(parts);
}

void ProceduralModel::OnBuildParts(PartBuilder& parts) {
  if (parts.Has(RootPart())) return;
  // Parts come parents first, so each parent exists when its children are made.
  if (kind == ModelKind::Helicopter) {
    for (const ModelPart& p : HelicopterParts())
      AddPart(parts, p.name, p.parent, p.localPosition, p.localEuler, p.mesh, p.material, p.drawn);
    return;
  }
  const FigureRig& rig = FigureRigFor(FigureKindOf(kind), variant);
  // Only the bones become objects: the animator and the ragdoll move them, and one skinned
  // mesh draws the whole figure (gear included) from their poses.
  bool built = false;
  for (const FigurePart& p : rig.parts)
    if (p.bone) built = AddPart(parts, p.name, p.parent, p.localPosition, Vec3(0), "", "") || built;
  if (built && !Object().GetComponent<SkinnedMeshRenderer>()) {
    auto& skin = Object().AddComponent<SkinnedMeshRenderer>();
    skin.SetMesh(rig.skin);
    skin.SetMaterial(material.name);
  }
  if (!ragdoll) return;
  // Each bone's body and capsule, so a data check knows them too; the ragdoll then sets them up.
  for (const RagdollBoneSpec& bone : rig.ragdoll) {
    parts.AddComponent<Rigidbody>(bone.name);
    parts.AddComponent<CapsuleCollider>(bone.name);
  }
  // Joints need real bones: a data check builds names only. A copy arrives with its Ragdoll.
  if (built && !Object().GetComponent<Ragdoll>())
    Object().AddComponent<Ragdoll>().Build(rig.ragdoll, Physics().Layers().NameToLayer("Ragdoll"));
}

}  // namespace sky
