// One scene or template file, read and checked completely before anything is built from it, so a
// bad file never reaches the world half-made. Assets owns these; the format is in assets.h.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/problem.h"
#include "engine/fwd.h"
#include "engine/scene/handle.h"

namespace sky {

class AssetLibrary;
struct ComponentRefType;

class SceneFile {
 public:
  enum class Kind { Scene, Template };

  // A template as the files that place it see it.
  struct Template {
    enum class State { Pending, Ok, Failed };
    std::string name;
    std::string file;  // relative to the data directory
    std::unique_ptr<SceneFile> content;
    Ref<SceneObject> prototype;
    State state = State::Pending;
    std::string failure;  // the first problem that made it fail
  };
  using TemplateMap = std::map<std::string, Template, std::less<>>;

  struct Context {
    const TemplateMap* templates = nullptr;
    const std::vector<std::string>* layers = nullptr;  // layer names by number
    const AssetLibrary* assets = nullptr;              // null: the data has no assets
  };

  ~SceneFile();

  // Reads and parses a JSON file (services/json_text.h: size and depth limits, unique keys);
  // null with one problem when it is missing, unreadable or malformed.
  static std::unique_ptr<nlohmann::json> ReadJson(const std::filesystem::path& path,
                                                  const std::string& relative,
                                                  std::vector<Problem>& problems);
  static std::unique_ptr<SceneFile> Parse(Kind kind, const std::filesystem::path& path,
                                          std::string relative, std::vector<Problem>& problems);

  // The templates this file places, each with the JSON pointer of the placing entry's "template".
  std::vector<std::pair<std::string, std::string>> Includes() const;

  // Checks everything without building. Faults of this file go to `problems`; a template it
  // uses that failed to load makes it fail too, described in `dependencyFailure` only, since
  // that template's own problems were reported already.
  bool Check(const Context& context, std::vector<Problem>& problems,
             std::string& dependencyFailure);
  // Whether any object of the checked file, template instances included, carries a component of
  // `type` (or one derived from it).
  bool Holds(const ComponentRefType& type) const;
  // Templates the fields of this file name (known after Check).
  const std::set<std::string>& ReferencedTemplates() const { return referencedTemplates_; }

  // Builds a checked file; cannot fail. A scene adds root objects; a template fills `root`, its
  // prototype. The caller holds a Scene::CreationBatch open.
  void Build(Scene& scene, const Context& context, SceneObject* root) const;

  const std::string& Relative() const { return relative_; }
  // A template's root object name: its "name", or the file's stem.
  const std::string& RootName() const { return rootName_; }

 private:
  struct Node;
  SceneFile() = default;
  // Whether this template's root lists a component of `type` (or derived from it).
  bool RootCarries(const ComponentRefType& type) const;
  // Whether `node` or one of its descendants lists a component of `type`; with `activeOnly`,
  // only descendants the data leaves active count.
  static bool Carries(const Node& node, const ComponentRefType& type, bool activeOnly);
  static bool ActiveInData(const Node& n);
  class Checker;
  class Builder;

  Kind kind_ = Kind::Scene;
  std::string relative_;
  std::string rootName_;
  std::unique_ptr<nlohmann::json> data_;
  std::vector<Node> roots_;
  std::set<std::string> referencedTemplates_;
};

}  // namespace sky
