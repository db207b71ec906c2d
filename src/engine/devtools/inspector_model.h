// The live tuning inspector without its drawing: the scene's objects as a tree, the selected
// object's reflected fields as JSON values, edits applied through EditField, and saving the
// edited fields back into the scene file the object came from. The ImGui window (inspector.h)
// is a thin layer over it.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/field_types.h"
#include "engine/fwd.h"
#include "engine/scene/handle.h"

namespace sky {

class Assets;

class InspectorModel {
 public:
  struct Node {
    std::string path;  // as Scene::Find takes it
    std::string name;
    int depth = 0;
  };
  struct Field {
    int component = 0;  // index in the object's component list
    std::string componentType;
    std::string name;
    FieldKind kind = FieldKind::Bool;
    std::string typeName;
    nlohmann::json value;                  // written as scene files write it
    const EnumNames* enumNames = nullptr;  // enums only
  };

  // `assets` gives the data folder and the names references resolve to; `activeScene` the name of
  // the scene now entered, whose file Save writes.
  InspectorModel(sky::Scene& scene, Assets& assets, std::function<std::string()> activeScene);

  // The active scene's objects, then the kept-alive ones; parents before children.
  std::vector<Node> Tree() const;
  // False when no object has that path; the selection is then cleared.
  bool Select(std::string_view path);
  SceneObject* Selected() const { return selected_.Get(); }
  std::vector<Field> Fields() const;

  // Applies at once; false with the reason when the value is refused (nothing changes then).
  bool Edit(int component, std::string_view field, const nlohmann::json& value, std::string& error);
  // The selected object has edits not yet saved.
  bool Unsaved() const;

  // Writes the selected object's edited fields into the active scene's file, keeping every
  // other byte of it: into the object's own entry, or for a template instance and what its
  // template made, into the instance's overrides (the one already reaching that component, else
  // a new one). Refused, with the file untouched, for what the file cannot say: parts and
  // objects made at run time, objects kept alive from an earlier scene, and a second component
  // of one type inside an instance (an override reaches only the first). The new text is checked
  // as a scene before it replaces the file. `message` says what was written or why nothing was.
  bool Save(std::string& message);

 private:
  struct EditMark {
    Ref<SceneObject> object;
    int component;
    std::string field;
  };

  sky::Scene& scene_;
  Assets& assets_;
  std::function<std::string()> activeScene_;
  Ref<SceneObject> selected_;
  // Marks of objects gone (a scene change) are dropped when next looked at.
  std::vector<EditMark> edits_;
};

}  // namespace sky
