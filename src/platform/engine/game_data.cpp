#include "platform/engine/game_data.h"

#include <set>
#include <string>

#include "platform/data/folder_listing.h"
#include "platform/engine/world.h"
#include "platform/physics/physics.h"
#include "platform/render/layer_outlines.h"

namespace sky {

std::unique_ptr<Assets> LoadGameData(World& world, const std::filesystem::path& dataDir,
                                     std::vector<Problem>& problems) {
  auto assets = Assets::Load(world.Scene(), dataDir, problems,
                             [&](const Layers& layers) { world.Physics().SetLayers(layers); });
  // Outlines are tried only once the assets have loaded. If they fail, the loaded assets are
  // dropped and the caller gets null.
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

void CheckSceneFiles(Assets& assets, const std::filesystem::path& dataDir,
                     std::vector<Problem>& problems) {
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
    assets.PrepareFile(file, problems);
  }
}

}  // namespace sky
