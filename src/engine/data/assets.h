// The game's data directory: the build list, the templates (prefabs) and the scenes, read as
// JSON. Everything is checked before anything is built, so bad data never half-loads.
//
//   build.json          {"scenes": ["Boot", "Stage1"]}: scene i is scenes/<name>.json;
//                       optional "playable": {"scenes": ["Boot", "Stage1"], "fullGameUrl":
//                       "https://..."}: a smaller build of some of those scenes that ends on a
//                       link to the full game (web_address.h says which addresses pass).
//   layers.json         layer names by number and the collision matrix (physics/layers.h);
//                       optional: without it layer 0 is "Default" and nothing else is named.
//   scenes/<name>.json  {"objects": [OBJECT or INSTANCE, ...]}
//   templates/<T>.json  OBJECT: the template T's root; its "name" defaults to T.
//   assets/<Type>/<N>.json  a data asset N of a registered record type (asset_library.h):
//                       {"field": value, ...} as the type's Reflect lists; fields of type
//                       AssetRef<Type> name it by N.
//
//   OBJECT    {"name": "Cannon", "active": true, "layer": "Default" or 0,
//              "position": [0, 0, 0], "rotation": [0, 90, 0] (Euler degrees), "scale": [1, 1, 1],
//              "components": [{"type": "Cannon", "enabled": true, "shots": 3, ...}],
//              "children": [OBJECT or INSTANCE, ...]}
//   INSTANCE  {"template": "Enemy", "name": "Enemy1" (defaults to the template's root name),
//              "active", "layer", "position", "rotation", "scale" as above,
//              "overrides": [{"path": "" or "Body/Head", "type": "Health", "fields": {"hp": 5}}],
//              "children": [...] (added after the template's own)}
//
// Only "name" is required, and only on objects. Component fields use the names their Reflect
// lists (field_types.h says how each type is written). A reference is a path of names from the
// file's root objects ("Level/Platforms/Marker"; in a template file it starts with the template's
// root name) or null; a component reference takes the first component of its type on that
// object. A path may run into the part objects a component makes with the scene
// (Component::OnBuildParts), e.g. "Helicopter/Model/Body/MainRotor". Overrides name paths relative
// to the instance. A template may place other templates but never, directly or through others,
// itself.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/asset_library.h"
#include "engine/data/layers.h"
#include "engine/data/problem.h"
#include "engine/data/scene_file.h"
#include "engine/data/template_ref.h"
#include "engine/scene/scene_source.h"

namespace sky {

class Assets final : public SceneSource {
 public:
  // Reads build.json and layers.json and builds every template that is sound into a prototype
  // under scene.PrototypeRoot(); templates with problems (and those using them) are left out.
  // Null only when build.json or layers.json is unusable. Every problem found is appended to
  // `problems`. `onLayers` gets the layer table once it is read, before any template is built,
  // so components building parts can already look layers up (the engine hands it to physics).
  static std::unique_ptr<Assets> Load(Scene& scene, const std::filesystem::path& dataDir,
                                      std::vector<Problem>& problems,
                                      const std::function<void(const sky::Layers&)>& onLayers = {});

  // build.json's "playable" section, read and checked.
  struct Playable {
    std::vector<std::string> scenes;
    std::string fullGameUrl;
  };
  const std::optional<Playable>& PlayableBuild() const { return playable_; }
  // Plays the playable build's scenes from now on instead of the whole list; false, changing
  // nothing, when build.json has none.
  bool UsePlayable();

  int SceneCount() const override { return static_cast<int>(scenes_.size()); }
  std::string SceneName(int index) const override;
  // Reads and checks the scene file now; its objects are made by the PreparedScene's Build.
  std::unique_ptr<PreparedScene> Prepare(int index, std::string& error) override;

  // Checks any scene file (path relative to the data directory), appending every problem; null
  // when it has any. Problems of templates it uses were reported by Load and are not repeated.
  // `checked`, when given, sees the file once it passed its check.
  std::unique_ptr<PreparedScene> PrepareFile(
      const std::string& relative, std::vector<Problem>& problems,
      std::string* dependencyFailure = nullptr,
      const std::function<void(const SceneFile&)>& checked = {});

  // An empty reference when no sound template has that name.
  TemplateRef FindTemplate(std::string_view name) const;
  std::vector<std::string> TemplateNames() const;
  // The data assets; a record that failed to load is not handed out.
  const AssetLibrary& Library() const { return library_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }
  // The layer table from layers.json.
  const sky::Layers& Layers() const { return layers_; }
  // The relative path of scene `index`'s file, e.g. "scenes/Boot.json".
  static std::string SceneFilePath(std::string_view sceneName);

 private:
  Assets() = default;
  void LoadTemplates(Scene& scene, std::vector<Problem>& problems);
  SceneFile::Context Context() const { return {&templates_, &layers_.Names(), &library_}; }

  std::filesystem::path dataDir_;
  std::vector<std::string> scenes_;
  std::optional<Playable> playable_;
  sky::Layers layers_;
  SceneFile::TemplateMap templates_;
  AssetLibrary library_;
};

}  // namespace sky
