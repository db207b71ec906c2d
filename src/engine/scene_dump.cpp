#include "engine/scene_dump.h"

#include <nlohmann/json.hpp>

#include "engine/data/field_types.h"
#include "engine/data/layers.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace sky {

namespace {

nlohmann::json Vector(Vec3 v) {
  return FieldTypeOf<Vec3>().Write(&v);
}

void DumpObject(const SceneObject& o, bool persistent, const Layers& layers, nlohmann::json& out) {
  nlohmann::json object;
  object["path"] = o.Path();
  object["persistent"] = persistent;
  object["active"] = o.ActiveSelf();
  object["activeInHierarchy"] = o.ActiveInHierarchy();
  // A number no layer names is written as the number, which scene files accept too.
  const std::string& layer = layers.LayerToName(o.Layer());
  object["layer"] = layer.empty() ? nlohmann::json(o.Layer()) : nlohmann::json(layer);
  object["position"] = Vector(o.Position());
  object["localPosition"] = Vector(o.LocalPosition());
  object["rotation"] = Vector(o.EulerAngles());
  object["scale"] = Vector(o.LocalScale());
  nlohmann::json components = nlohmann::json::array();
  for (Component* c : o.Components()) {
    components.push_back({{"type", c->Type().name},
                          {"enabled", c->Enabled()},
                          {"fields", WriteFields([c](Fields& f) { c->Reflect(f); })}});
  }
  object["components"] = std::move(components);
  out.push_back(std::move(object));
  for (const SceneObject* child : o.Children()) DumpObject(*child, persistent, layers, out);
}

}  // namespace

nlohmann::json DumpScene(World& world) {
  nlohmann::json doc;
  doc["frame"] = world.Time().FrameCount();
  doc["scene"] = {{"index", world.Scenes().ActiveSceneIndex()},
                  {"name", world.Scenes().ActiveSceneName()}};
  nlohmann::json objects = nlohmann::json::array();
  const Layers& layers = world.Physics().Layers();
  for (const bool persistent : {false, true})
    for (const SceneObject* root : world.Scene().Roots()) {
      if (root->IsPrototype() || root->IsKeptAlive() != persistent) continue;
      DumpObject(*root, persistent, layers, objects);
    }
  doc["objects"] = std::move(objects);
  return doc;
}

}  // namespace sky
