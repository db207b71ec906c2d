/*
 * Turns a model kind and variant into a tree of scene objects under the component's own object.
 * Creation triggers Build, which does nothing if the parts are already there, then walks a part
 * list from the helicopter or figure rig and adds one object per entry. Figures can also get a
 * ragdoll, set up after their parts exist.
 */
#include "platform/render/procedural_model.h"

#include <string>
#include <unordered_map>

#include "platform/data/fields.h"
#include "platform/physics/physics.h"
#include "platform/physics/ragdoll.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/meshes/figure_rig.h"
#include "platform/render/meshes/helicopter_rig.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace sky {

SKY_REGISTER_COMPONENT(ProceduralModel);

namespace {

// Helicopter would fall to the default too, but Build handles it and returns before asking.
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

// Adds a part object with its mesh under `parent`.
SceneObject& AddPart(World& world, SceneObject& parent, const std::string& name, Vec3 position,
                     Vec3 euler, const std::string& mesh, std::string_view material) {
  SceneObject& part = world.CreateObject(name, &parent);
  part.SetLayer(parent.Layer());
  part.SetLocalPosition(position);
  part.SetLocalEulerAngles(euler);
  // A part without a mesh still gets its object, so it can serve as a parent or joint, but no
  // renderer.
  if (!mesh.empty()) {
    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.SetMesh(mesh);
    renderer.SetMaterial(material);
  }
  return part;
}

}  // namespace

void ProceduralModel::Reflect(Fields& f) {
  f("kind", kind);
  f("variant", variant);
  f("material", material);
  f("ragdoll", ragdoll);
}

void ProceduralModel::OnCreate() {
  Build();
}

// One part name per kind stands for the whole model, so these names must stay in step with the
// rigs' part lists.
bool ProceduralModel::IsBuilt() const {
  return Object().Find(kind == ModelKind::Helicopter ? "Body" : "Pelvis") != nullptr;
}

void ProceduralModel::Build() {
  if (IsBuilt()) return;
  World& world = GetWorld();
  // Parts come parents first, so each parent exists when its children are made.
  std::unordered_map<std::string, SceneObject*> made;
  // A parent name not made yet, including an empty one, resolves to the component's own object, so
  // a part listed before its parent would hang from the root.
  auto parentOf = [&](const std::string& name) -> SceneObject& {
    auto it = made.find(name);
    return it == made.end() ? Object() : *it->second;
  };
  if (kind == ModelKind::Helicopter) {
    for (const ModelPart& p : HelicopterParts())
      made[p.name] = &AddPart(world, parentOf(p.parent), p.name, p.localPosition, p.localEuler,
                              p.mesh, "Default");
    return;
  }
  const FigureRig& rig = FigureRigFor(FigureKindOf(kind), variant);
  for (const FigurePart& p : rig.parts)
    made[p.name] = &AddPart(world, parentOf(p.parent), p.name, p.localPosition, Vec3(0), p.mesh,
                            p.teamColored ? std::string_view(material.name) : "Default");
  if (ragdoll)
    Object().AddComponent<Ragdoll>().Build(rig.ragdoll, Physics().Layers().NameToLayer("Ragdoll"));
}

}  // namespace sky
