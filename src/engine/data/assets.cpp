#include "engine/data/assets.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/data/field_types.h"
#include "engine/data/folder_listing.h"
#include "engine/data/web_address.h"
#include "engine/scene/scene.h"
#include "engine/services/json_text.h"

namespace sky {

using nlohmann::json;

namespace {

const std::string kLayersFile = "layers.json";

class JsonPreparedScene final : public PreparedScene {
 public:
  JsonPreparedScene(std::unique_ptr<SceneFile> file, SceneFile::Context context)
      : file_(std::move(file)), context_(context) {}
  void Build(Scene& scene) override { file_->Build(scene, context_, nullptr); }

 private:
  std::unique_ptr<SceneFile> file_;
  SceneFile::Context context_;
};

// Names of the list at `key` of build.json, each a non-empty string.
bool ReadNames(const json& build, const char* key, std::vector<std::string>& out,
               std::vector<Problem>& problems) {
  auto it = build.find(key);
  if (it == build.end()) return true;
  const std::string pointer = JsonPointer("", key);
  if (!it->is_array()) {
    problems.push_back(
        {"build.json", pointer, "expected an array of names, found " + DescribeJson(*it)});
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& name = (*it)[i];
    if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
      problems.push_back({"build.json", JsonPointer(pointer, i),
                          "expected a non-empty name, found " + DescribeJson(name)});
      ok = false;
      continue;
    }
    const std::string& text = name.get_ref<const std::string&>();
    // A scene name becomes a file name: it must not reach outside the data directory.
    if (text.find_first_of("/\\") != std::string::npos || text == "..") {
      problems.push_back(
          {"build.json", JsonPointer(pointer, i),
           "expected a plain name without path separators, found " + DescribeJson(name)});
      ok = false;
      continue;
    }
    out.push_back(text);
  }
  return ok;
}

// False, with why, when the scene file at `path` is missing or is not a file that can be read.
bool SceneFileReadable(const std::filesystem::path& path, const std::string& relative,
                       std::string& why) {
  const std::string quoted = "scene file \"" + ShortText(relative, 80) + "\"";
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    why = quoted + " not found";
  } else if (ec) {
    why = quoted + " cannot be read: " + ec.message();
  } else if (!std::filesystem::is_regular_file(status)) {
    why = quoted + " is not a regular file";
  } else {
    return true;
  }
  return false;
}

// build.json's "playable": {"scenes": [...], "fullGameUrl": "https://..."}: a build of a few of
// the scenes that ends on a link to the full game. Its scenes must be in the build list, where
// their files are checked.
bool ReadPlayable(const json& section, const std::vector<std::string>& buildScenes,
                  std::optional<Assets::Playable>& out, std::vector<Problem>& problems) {
  const std::string pointer = "/playable";
  if (!section.is_object()) {
    problems.push_back({"build.json", pointer,
                        "expected an object {\"scenes\": [...], \"fullGameUrl\": \"https://...\"}, "
                        "found " +
                            DescribeJson(section)});
    return false;
  }
  bool ok = true;
  for (auto it = section.begin(); it != section.end(); ++it) {
    if (it.key() == "scenes" || it.key() == "fullGameUrl") continue;
    problems.push_back(
        {"build.json", JsonPointer(pointer, it.key()),
         "unknown key " + json(ShortText(it.key())).dump() + " (expected: scenes, fullGameUrl)"});
    ok = false;
  }
  Assets::Playable playable;
  const json scenes = section.contains("scenes") ? json{{"scenes", section["scenes"]}} : json{};
  std::vector<Problem> listProblems;
  if (!section.contains("scenes")) {
    problems.push_back({"build.json", pointer, "missing \"scenes\": the scenes it plays"});
    ok = false;
  } else if (!ReadNames(scenes, "scenes", playable.scenes, listProblems)) {
    // The list's problems, at their place under /playable.
    for (Problem& p : listProblems) p.pointer = pointer + p.pointer;
    problems.insert(problems.end(), listProblems.begin(), listProblems.end());
    ok = false;
  } else if (playable.scenes.empty()) {
    problems.push_back(
        {"build.json", pointer + "/scenes", "expected at least one scene name, found none"});
    ok = false;
  }
  for (size_t i = 0; i < playable.scenes.size(); ++i) {
    if (std::find(buildScenes.begin(), buildScenes.end(), playable.scenes[i]) != buildScenes.end())
      continue;
    problems.push_back({"build.json", JsonPointer(pointer + "/scenes", i),
                        "scene " + json(ShortText(playable.scenes[i])).dump() +
                            " is not in the build's \"scenes\""});
    ok = false;
  }
  auto url = section.find("fullGameUrl");
  std::string why;
  if (url == section.end()) {
    problems.push_back(
        {"build.json", pointer, "missing \"fullGameUrl\": the full game's https address"});
    ok = false;
  } else if (!url->is_string()) {
    problems.push_back({"build.json", pointer + "/fullGameUrl",
                        "expected an https address, found " + DescribeJson(*url)});
    ok = false;
  } else if (!CheckHttpsAddress(url->get_ref<const std::string&>(), why)) {
    problems.push_back({"build.json", pointer + "/fullGameUrl",
                        "expected an https address, found " +
                            json(ShortText(url->get_ref<const std::string&>(), 80)).dump() + ": " +
                            why});
    ok = false;
  } else {
    playable.fullGameUrl = url->get_ref<const std::string&>();
  }
  if (ok) out = std::move(playable);
  return ok;
}

}  // namespace

bool Assets::UsePlayable() {
  if (!playable_) return false;
  scenes_ = playable_->scenes;
  return true;
}

std::string Assets::SceneFilePath(std::string_view sceneName) {
  return "scenes/" + std::string(sceneName) + ".json";
}

std::unique_ptr<Assets> Assets::Load(Scene& scene, const std::filesystem::path& dataDir,
                                     std::vector<Problem>& problems,
                                     const std::function<void(const sky::Layers&)>& onLayers) {
  auto build = SceneFile::ReadJson(dataDir / "build.json", "build.json", problems);
  if (!build) return nullptr;
  if (!build->is_object()) {
    problems.push_back({"build.json", "",
                        "expected an object {\"scenes\": [...]}, found " + DescribeJson(*build)});
    return nullptr;
  }
  auto assets = std::unique_ptr<Assets>(new Assets());
  assets->dataDir_ = dataDir;
  bool ok = true;
  for (auto it = build->begin(); it != build->end(); ++it) {
    if (it.key() == "scenes" || it.key() == "playable") continue;
    // Layer names used to live here; say where they went rather than just "unknown".
    problems.push_back({"build.json", JsonPointer("", it.key()),
                        it.key() == "layers"
                            ? std::string("layer names belong in layers.json, not build.json")
                            : "unknown key " + json(ShortText(it.key())).dump() +
                                  " (expected: scenes, playable)"});
    ok = false;
  }
  if (!build->contains("scenes")) {
    problems.push_back({"build.json", "", "missing \"scenes\": the list of scene names"});
    ok = false;
  }
  if (ReadNames(*build, "scenes", assets->scenes_, problems)) {
    // The game starts at the first scene: a build without one cannot be played.
    if (build->contains("scenes") && assets->scenes_.empty()) {
      problems.push_back({"build.json", "/scenes", "expected at least one scene name, found none"});
      ok = false;
    }
  } else {
    ok = false;
  }
  if (auto it = build->find("playable"); it != build->end())
    ok = ReadPlayable(*it, assets->scenes_, assets->playable_, problems) && ok;
  // Without layers.json there is one layer, "Default", touching everything.
  // Any other trouble with it (a loop of links, no permission) the reader reports.
  std::error_code layersEc;
  if (std::filesystem::symlink_status(dataDir / kLayersFile, layersEc).type() !=
      std::filesystem::file_type::not_found) {
    auto layers = SceneFile::ReadJson(dataDir / kLayersFile, kLayersFile, problems);
    std::optional<sky::Layers> table;
    if (layers) table = sky::Layers::FromJson(*layers, kLayersFile, problems);
    if (table) {
      assets->layers_ = *table;
    } else {
      ok = false;
    }
  }
  if (!ok) return nullptr;
  if (onLayers) onLayers(assets->layers_);

  for (size_t i = 0; i < assets->scenes_.size(); ++i) {
    const std::string file = SceneFilePath(assets->scenes_[i]);
    std::string why;
    if (!SceneFileReadable(dataDir / file, file, why))
      problems.push_back({"build.json", JsonPointer("/scenes", i), why});
  }
  // Records exist before templates are read, so either may name the other; a record's template
  // fields point at prototypes once those are built.
  assets->library_.Scan(dataDir, problems);
  assets->LoadTemplates(scene, problems);
  assets->library_.Resolve(assets->templates_, problems);
  return assets;
}

namespace {

using Template = SceneFile::Template;
using State = Template::State;

// Marks `t` failed with the first problem appended since `firstProblem`, else `dependency`.
void Fail(Template& t, const std::vector<Problem>& problems, size_t firstProblem,
          const std::string& dependency) {
  t.state = State::Failed;
  t.failure = firstProblem < problems.size() ? problems[firstProblem].ToString() : dependency;
}

// Every templates/*.json, parsed; in name order so problems come out the same each run.
void ListTemplates(const std::filesystem::path& dataDir, SceneFile::TemplateMap& templates,
                   std::vector<Problem>& problems) {
  for (const FolderEntry& entry : ListFolder(dataDir / "templates", "templates", problems)) {
    if (entry.directory || entry.path.extension() != ".json") continue;
    const std::filesystem::path& path = entry.path;
    Template t;
    t.name = path.stem().string();
    t.file = "templates/" + path.filename().string();
    const size_t before = problems.size();
    t.content = SceneFile::Parse(SceneFile::Kind::Template, path, t.file, problems);
    if (!t.content) Fail(t, problems, before, "");
    templates.emplace(t.name, std::move(t));
  }
}

// Placed templates come before the templates that place them; a template that places itself,
// directly or through others, fails.
std::vector<Template*> OrderTemplates(SceneFile::TemplateMap& templates,
                                      std::vector<Problem>& problems) {
  std::vector<Template*> order;
  std::vector<std::string> stack;
  std::set<std::string> done;
  auto visit = [&](auto& self, Template& t) -> void {
    stack.push_back(t.name);
    if (t.content) {
      for (const auto& [included, pointer] : t.content->Includes()) {
        auto it = templates.find(included);
        if (it == templates.end() || done.count(included)) continue;
        auto onStack = std::find(stack.begin(), stack.end(), included);
        if (onStack != stack.end()) {
          std::string chain;
          for (auto s = onStack; s != stack.end(); ++s) chain += *s + " -> ";
          const size_t before = problems.size();
          problems.push_back(
              {t.file, pointer,
               "template \"" + included + "\" includes itself: " + chain + included});
          if (t.state != State::Failed) Fail(t, problems, before, "");
          continue;
        }
        self(self, it->second);
      }
    }
    stack.pop_back();
    done.insert(t.name);
    order.push_back(&t);
  };
  for (auto& [name, t] : templates)
    if (!done.count(name)) visit(visit, t);
  return order;
}

// Checks each template in order, so a placed template's failure is known to those placing it.
void CheckTemplates(const std::vector<Template*>& order, const SceneFile::Context& context,
                    std::vector<Problem>& problems) {
  for (Template* t : order) {
    if (t->state == State::Failed) continue;
    const size_t before = problems.size();
    std::string dependency;
    if (t->content->Check(context, problems, dependency)) {
      t->state = State::Ok;
    } else {
      Fail(*t, problems, before, dependency);
    }
  }
}

// A template naming a failed one in its fields fails too: it could not be built whole.
void PropagateFailures(const std::vector<Template*>& order,
                       const SceneFile::TemplateMap& templates) {
  for (bool changed = true; changed;) {
    changed = false;
    for (Template* t : order) {
      if (t->state != State::Ok) continue;
      for (const std::string& used : t->content->ReferencedTemplates()) {
        const Template& u = templates.at(used);
        if (u.state != State::Failed) continue;
        t->state = State::Failed;
        t->failure = t->file + ": template \"" + used + "\" failed to load (" + u.failure + ")";
        changed = true;
        break;
      }
    }
  }
}

// Every sound template becomes an inactive prototype; roots first, so templates can name each
// other in fields whatever the build order.
void BuildPrototypes(Scene& scene, const std::vector<Template*>& order,
                     const SceneFile::Context& context) {
  Scene::CreationBatch batch(scene);
  SceneObject& prototypes = scene.PrototypeRoot();
  for (Template* t : order)
    if (t->state == State::Ok)
      t->prototype = &scene.CreateObject(t->content->RootName(), &prototypes);
  for (Template* t : order)
    if (t->state == State::Ok) t->content->Build(scene, context, t->prototype.Get());
}

}  // namespace

void Assets::LoadTemplates(Scene& scene, std::vector<Problem>& problems) {
  ListTemplates(dataDir_, templates_, problems);
  // Once every template is known by name, before any is checked: templates check the records
  // they name for failure.
  library_.Check(templates_, problems);
  const std::vector<Template*> order = OrderTemplates(templates_, problems);
  CheckTemplates(order, Context(), problems);
  PropagateFailures(order, templates_);
  BuildPrototypes(scene, order, Context());
}

std::string Assets::SceneName(int index) const {
  if (index < 0 || index >= SceneCount()) return {};
  return scenes_[static_cast<size_t>(index)];
}

std::unique_ptr<PreparedScene> Assets::PrepareFile(
    const std::string& relative, std::vector<Problem>& problems, std::string* dependencyFailure,
    const std::function<void(const SceneFile&)>& checked) {
  auto file = SceneFile::Parse(SceneFile::Kind::Scene, dataDir_ / relative, relative, problems);
  if (!file) return nullptr;
  std::string dependency;
  const bool ok = file->Check(Context(), problems, dependency);
  if (dependencyFailure) *dependencyFailure = dependency;
  if (!ok) return nullptr;
  if (checked) checked(*file);
  return std::make_unique<JsonPreparedScene>(std::move(file), Context());
}

std::unique_ptr<PreparedScene> Assets::Prepare(int index, std::string& error) {
  if (index < 0 || index >= SceneCount()) {
    error = "no scene " + std::to_string(index) + " in the build (it has " +
            std::to_string(SceneCount()) + ")";
    return nullptr;
  }
  const std::string relative = SceneFilePath(scenes_[static_cast<size_t>(index)]);
  if (!SceneFileReadable(dataDir_ / relative, relative, error)) return nullptr;
  std::vector<Problem> problems;
  std::string dependency;
  auto scene = PrepareFile(relative, problems, &dependency);
  if (scene) return scene;
  error.clear();
  for (const Problem& p : problems) error += (error.empty() ? "" : "; ") + p.ToString();
  if (!dependency.empty()) error += (error.empty() ? "" : "; ") + dependency;
  return nullptr;
}

TemplateRef Assets::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  if (it == templates_.end() || it->second.state != SceneFile::Template::State::Ok) return {};
  return {it->second.name, it->second.prototype};
}

std::vector<std::string> Assets::TemplateNames() const {
  std::vector<std::string> names;
  for (const auto& [name, t] : templates_)
    if (t.state == SceneFile::Template::State::Ok) names.push_back(name);
  return names;
}

}  // namespace sky
