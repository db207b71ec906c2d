#include "engine/game_data.h"

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/data/folder_listing.h"
#include "engine/data/scene_file.h"
#include "engine/data/stage_needs.h"
#include "engine/physics/physics.h"
#include "engine/render/layer_outlines.h"
#include "engine/world.h"

namespace sky {

std::unique_ptr<Assets> LoadGameData(World& world, const std::filesystem::path& dataDir,
                                     std::vector<Problem>& problems) {
  auto assets = Assets::Load(world.Scene(), dataDir, problems,
                             [&](const Layers& layers) { world.Physics().SetLayers(layers); });
  if (!assets || !LoadLayerOutlines(dataDir, world.Graphics(), problems)) return nullptr;
  return assets;
}

std::vector<Problem> CheckData(const std::filesystem::path& dataDir) {
  std::vector<Problem> problems;
  World world;
  auto assets = Assets::Load(world.Scene(), dataDir, problems);
  if (!assets) return problems;
  // The renderer's part of layers.json, which the data loader leaves alone.
  ReadLayerOutlines(dataDir, problems);
  CheckSceneFiles(*assets, dataDir, problems);
  return problems;
}

namespace {

// The game's stage needs, judged on the build scenes that passed their check, each with whether
// it holds each need. A build where no scene holds a need is no game's build (a sandbox, a
// fixture) and is not judged by it.
void CheckStageNeeds(const Assets& assets,
                     const std::map<std::string, std::vector<bool>>& stageHolds,
                     std::vector<Problem>& problems) {
  const std::vector<StageNeed>& needs = StageNeeds();
  for (size_t n = 0; n < needs.size(); ++n) {
    const StageNeed& need = needs[n];
    auto holds = [&](int index) {
      auto it = stageHolds.find(Assets::SceneFilePath(assets.SceneName(index)));
      return it == stageHolds.end() ? std::optional<bool>() : std::optional<bool>(it->second[n]);
    };
    bool anyHolds = false;
    for (int i = 0; i < assets.SceneCount(); ++i) anyHolds = anyHolds || holds(i).value_or(false);
    if (!anyHolds) continue;
    if (assets.SceneCount() == 1) {
      problems.push_back({"build.json", "/scenes",
                          "expected a stage after \"" + assets.SceneName(0) +
                              "\", found a build of one scene, which holds " +
                              need.type->TargetName() + ": there is no stage to go on to (" +
                              need.why + ")"});
    }
    for (int i = 1; i < assets.SceneCount(); ++i) {
      if (holds(i).value_or(true)) continue;
      problems.push_back(
          {Assets::SceneFilePath(assets.SceneName(i)), "/objects",
           "expected " + need.type->TargetName() +
               " in this stage (a scene after the first of the build), found none (" + need.why +
               ")"});
    }
  }
}

}  // namespace

void CheckSceneFiles(Assets& assets, const std::filesystem::path& dataDir,
                     std::vector<Problem>& problems) {
  std::map<std::string, std::vector<bool>> stageHolds;
  std::set<std::string> built, files;
  for (int i = 0; i < assets.SceneCount(); ++i)
    built.insert(Assets::SceneFilePath(assets.SceneName(i)));
  files = built;
  for (const FolderEntry& entry : ListFolder(dataDir / "scenes", "scenes", problems))
    if (!entry.directory && entry.path.extension() == ".json")
      files.insert("scenes/" + entry.path.filename().string());
  // Build entries that are missing or unreadable were reported by Load.
  for (const std::string& file : files) {
    std::error_code ec;
    if (built.count(file) && !std::filesystem::is_regular_file(dataDir / file, ec)) continue;
    assets.PrepareFile(file, problems, nullptr, [&](const SceneFile& scene) {
      if (!built.count(file)) return;
      std::vector<bool>& holds = stageHolds[file];
      for (const StageNeed& need : StageNeeds()) holds.push_back(scene.Holds(*need.type));
    });
  }
  CheckStageNeeds(assets, stageHolds, problems);
}

}  // namespace sky
