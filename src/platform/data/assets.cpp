#include "platform/data/assets.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "platform/data/field_types.h"
#include "platform/physics/physics.h"
#include "platform/engine/world.h"

namespace sky {

using nlohmann::json;

namespace {

const std::string kLayersFile = "layers.json";

class JsonPreparedScene final : public PreparedScene {
 public:
  JsonPreparedScene(std::unique_ptr<SceneFile> file, SceneFile::Context context)
      : file_(std::move(file)), context_(context) {}
  void Build(World& world) override { file_->Build(world, context_, nullptr); }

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

}  // namespace

std::string Assets::SceneFilePath(std::string_view sceneName) {
  return "scenes/" + std::string(sceneName) + ".json";
}

std::unique_ptr<Assets> Assets::Load(World& world, const std::filesystem::path& dataDir,
                                     std::vector<Problem>& problems) {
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
    if (it.key() == "scenes") continue;
    // Layer names used to live here; say where they went rather than just "unknown".
    problems.push_back({"build.json", JsonPointer("", it.key()),
                        it.key() == "layers"
                            ? std::string("layer names belong in layers.json, not build.json")
                            : "unknown key \"" + it.key() + "\" (expected: scenes)"});
    ok = false;
  }
  if (!build->contains("scenes")) {
    problems.push_back({"build.json", "", "missing \"scenes\": the list of scene names"});
    ok = false;
  }
  ok = ReadNames(*build, "scenes", assets->scenes_, problems) && ok;
  // Without layers.json there is one layer, "Default", touching everything.
  if (std::filesystem::exists(dataDir / kLayersFile)) {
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
  world.Physics().SetLayers(assets->layers_);

  for (size_t i = 0; i < assets->scenes_.size(); ++i) {
    const std::string file = SceneFilePath(assets->scenes_[i]);
    if (!std::filesystem::is_regular_file(dataDir / file))
      problems.push_back(
          {"build.json", JsonPointer("/scenes", i), "scene file \"" + file + "\" not found"});
  }
  // Records exist before templates are read, so either may name the other; a record's template
  // fields point at prototypes once those are built.
  assets->library_.Scan(dataDir, problems);
  assets->LoadTemplates(world, problems);
  assets->library_.Resolve(assets->templates_, problems);
  return assets;
}

void Assets::LoadTemplates(World& world, std::vector<Problem>& problems) {
  using State = SceneFile::Template::State;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_ / "templates", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  auto fail = [&](SceneFile::Template& t, size_t firstProblem, const std::string& dependency) {
    t.state = State::Failed;
    t.failure = firstProblem < problems.size() ? problems[firstProblem].ToString() : dependency;
  };

  for (const auto& path : files) {
    SceneFile::Template t;
    t.name = path.stem().string();
    t.file = "templates/" + path.filename().string();
    const size_t before = problems.size();
    t.content = SceneFile::Parse(SceneFile::Kind::Template, path, t.file, problems);
    if (!t.content) fail(t, before, "");
    templates_.emplace(t.name, std::move(t));
  }
  // Once every template is known by name, before any is checked: templates check the records
  // they name for failure.
  library_.Check(templates_, problems);

  // Placed templates are checked and built before the templates that place them.
  std::vector<SceneFile::Template*> order;
  std::vector<std::string> stack;
  std::set<std::string> done;
  auto visit = [&](auto& self, SceneFile::Template& t) -> void {
    stack.push_back(t.name);
    if (t.content) {
      for (const auto& [included, pointer] : t.content->Includes()) {
        auto it = templates_.find(included);
        if (it == templates_.end() || done.count(included)) continue;
        auto onStack = std::find(stack.begin(), stack.end(), included);
        if (onStack != stack.end()) {
          std::string chain;
          for (auto s = onStack; s != stack.end(); ++s) chain += *s + " -> ";
          const size_t before = problems.size();
          problems.push_back(
              {t.file, pointer,
               "template \"" + included + "\" includes itself: " + chain + included});
          if (t.state != State::Failed) fail(t, before, "");
          continue;
        }
        self(self, it->second);
      }
    }
    stack.pop_back();
    done.insert(t.name);
    order.push_back(&t);
  };
  for (auto& [name, t] : templates_)
    if (!done.count(name)) visit(visit, t);

  const SceneFile::Context context = Context();
  for (SceneFile::Template* t : order) {
    if (t->state == State::Failed) continue;
    const size_t before = problems.size();
    std::string dependency;
    if (t->content->Check(context, problems, dependency)) {
      t->state = State::Ok;
    } else {
      fail(*t, before, dependency);
    }
  }
  // A template naming a failed one in its fields fails too: it could not be built whole.
  for (bool changed = true; changed;) {
    changed = false;
    for (SceneFile::Template* t : order) {
      if (t->state != State::Ok) continue;
      for (const std::string& used : t->content->ReferencedTemplates()) {
        const SceneFile::Template& u = templates_.at(used);
        if (u.state != State::Failed) continue;
        t->state = State::Failed;
        t->failure = t->file + ": template \"" + used + "\" failed to load (" + u.failure + ")";
        changed = true;
        break;
      }
    }
  }

  // Roots first, so templates can name each other in fields whatever the build order.
  Scene::CreationBatch batch(world.Scene());
  SceneObject& prototypes = world.Scene().PrototypeRoot();
  for (SceneFile::Template* t : order)
    if (t->state == State::Ok)
      t->prototype = &world.Scene().CreateObject(t->content->RootName(), &prototypes);
  for (SceneFile::Template* t : order)
    if (t->state == State::Ok) t->content->Build(world, context, t->prototype.Get());
}

std::string Assets::SceneName(int index) const {
  if (index < 0 || index >= SceneCount()) return {};
  return scenes_[static_cast<size_t>(index)];
}

std::unique_ptr<PreparedScene> Assets::PrepareFile(const std::string& relative,
                                                   std::vector<Problem>& problems,
                                                   std::string* dependencyFailure) {
  auto file = SceneFile::Parse(SceneFile::Kind::Scene, dataDir_ / relative, relative, problems);
  if (!file) return nullptr;
  std::string dependency;
  const bool ok = file->Check(Context(), problems, dependency);
  if (dependencyFailure) *dependencyFailure = dependency;
  if (!ok) return nullptr;
  return std::make_unique<JsonPreparedScene>(std::move(file), Context());
}

std::unique_ptr<PreparedScene> Assets::Prepare(int index, std::string& error) {
  if (index < 0 || index >= SceneCount()) {
    error = "no scene " + std::to_string(index) + " in the build (it has " +
            std::to_string(SceneCount()) + ")";
    return nullptr;
  }
  const std::string relative = SceneFilePath(scenes_[static_cast<size_t>(index)]);
  if (!std::filesystem::is_regular_file(dataDir_ / relative)) {
    error = "scene file \"" + relative + "\" not found";
    return nullptr;
  }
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

std::vector<Problem> CheckData(const std::filesystem::path& dataDir) {
  std::vector<Problem> problems;
  World world;
  auto assets = Assets::Load(world, dataDir, problems);
  if (!assets) return problems;

  std::set<std::string> files;
  for (int i = 0; i < assets->SceneCount(); ++i)
    files.insert(Assets::SceneFilePath(assets->SceneName(i)));
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir / "scenes", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.insert("scenes/" + entry.path().filename().string());
  // Missing build entries were reported by Load.
  for (const std::string& file : files)
    if (std::filesystem::is_regular_file(dataDir / file)) assets->PrepareFile(file, problems);
  return problems;
}

}  // namespace sky
