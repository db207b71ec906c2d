// The include rules that keep the layers apart, checked on every #include line under src/.
// Engine code never knows the game; game code never touches a library directly; the layers never
// include the engine root or the app above them; the scene core and the services depend on no
// other engine folder; data knows nothing of physics. The game folders sit in one order, each
// including only those before it; art includes only the engine and is included by nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace sky {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kGameFolders = {"core/",   "flow/", "level/",    "player/",
                                               "combat/", "hud/",  "playtest/", "art/"};
// What a later folder must hear from an earlier one arrives as an event; what an earlier one needs
// of a later one it reads through a view of its own that the later one fills in.
const std::vector<std::string> kGameOrder = {"core/",   "flow/", "level/",   "combat/",
                                             "player/", "hud/",  "playtest/"};
const std::vector<std::string> kLibraryPrefixes = {
    "SDL",   "GL/",       "EGL/",    "GLES3/",  "btBullet", "Bullet", "LinearMath/",
    "imgui", "backends/", "sqlite3", "spdlog/", "stb_",     "CLI/",   "emscripten"};

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares unequal rather than throwing, so short names need no
  // check first.
  return text.compare(0, prefix.size(), prefix) == 0;
}

const std::string kEngine = "engine/";
const std::string kEngineNames = kEngine + "fwd.h";

// The engine folder `path` sits in ("scene", "app", ...), empty for a file at the engine's top,
// or nothing outside the engine.
std::optional<std::string> EngineFolder(const std::string& path) {
  if (!StartsWith(path, kEngine)) return std::nullopt;
  const size_t slash = path.find('/', kEngine.size());
  if (slash == std::string::npos) return std::string();
  return path.substr(kEngine.size(), slash - kEngine.size());
}

// The engine root (World, the scene manager, game data) owns the layers; its files are every
// file at the engine's top but the shared type names.
bool InEngineRoot(const std::string& path) {
  const std::optional<std::string> folder = EngineFolder(path);
  if (!folder) return false;
  return folder->empty() && path != kEngineNames;
}

// `header` is in another engine folder than `folder` (the shared type names belong to all).
bool InOtherEngineFolder(const std::string& header, const std::string& folder) {
  const std::optional<std::string> to = EngineFolder(header);
  return to && *to != folder && header != kEngineNames;
}

// The place of `path` in the game's folder order, or -1 outside it.
int GameRank(const std::string& path) {
  for (size_t i = 0; i < kGameOrder.size(); ++i)
    if (StartsWith(path, kGameOrder[i])) return static_cast<int>(i);
  return -1;
}

// What is wrong with `file` (relative to src/) including `header`, or nothing.
std::optional<std::string> Violation(const std::string& file, const std::string& header) {
  const bool engine = EngineFolder(file).has_value();
  bool game = false;
  for (const std::string& folder : kGameFolders) game = game || StartsWith(file, folder);
  if (engine) {
    for (const std::string& folder : kGameFolders)
      if (StartsWith(header, folder)) return "engine code includes the game header " + header;
  }
  if (game) {
    for (const std::string& prefix : kLibraryPrefixes)
      if (StartsWith(header, prefix)) return "game code includes the library header " + header;
  }
  const int from = GameRank(file);
  const int to = GameRank(header);
  if (from >= 0 && to > from)
    return "a game folder includes the later folder " + kGameOrder[static_cast<size_t>(to)] + ": " +
           header;
  if (StartsWith(file, "art/") && !StartsWith(header, "art/") &&
      header.find('/') != std::string::npos && !StartsWith(header, kEngine))
    return "art includes more than the engine: " + header;
  if (!StartsWith(file, "art/") && StartsWith(header, "art/"))
    return "only art includes art: " + header;
  const std::optional<std::string> fromFolder = EngineFolder(file);
  if (fromFolder == "scene" && InOtherEngineFolder(header, "scene"))
    return "the scene core includes another engine folder: " + header;
  if (fromFolder == "services" && InOtherEngineFolder(header, "services"))
    return "the services include another engine folder: " + header;
  if (fromFolder == "data" && EngineFolder(header) == "physics")
    return "data includes physics: " + header;
  // The layers sit below the engine root and the app that own them.
  if (engine && !InEngineRoot(file) && fromFolder != "app" &&
      (InEngineRoot(header) || EngineFolder(header) == "app"))
    return "an engine layer includes the engine root or the app: " + header;
  return std::nullopt;
}

TEST(IncludeRulesTest, EachRuleCatchesWhatItIsFor) {
  struct Case {
    const char* file;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"engine/render/graphics.cpp", "flow/game_manager.h", false},
      {"engine/render/graphics.cpp", "engine/ui/canvas.h", true},
      {"engine/world.cpp", "hud/canvas_manager.h", false},
      {"core/pool.cpp", "SDL.h", false},
      {"art/figure_meshes.cpp", "btBulletDynamicsCommon.h", false},
      {"flow/game_manager.cpp", "emscripten.h", false},
      {"art/figure_meshes.cpp", "GLES3/gl3.h", false},
      {"hud/canvas_manager.cpp", "imgui.h", false},
      {"flow/game_manager.cpp", "spdlog/spdlog.h", false},
      {"flow/game_manager.cpp", "engine/physics/physics.h", true},
      {"engine/physics/physics.cpp", "btBulletDynamicsCommon.h", true},
      {"engine/scene/scene.cpp", "engine/services/log.h", false},
      {"engine/scene/scene.cpp", "engine/scene/scene_object.h", true},
      {"engine/scene/component.h", "engine/fwd.h", true},
      {"engine/services/trace.cpp", "engine/scene/scene.h", false},
      {"engine/services/settings_store.cpp", "engine/data/json_pointer.h", false},
      {"engine/services/log.h", "engine/fwd.h", true},
      {"engine/scene/scene.cpp", "engine/world.h", false},
      {"engine/services/log.cpp", "engine/scene_manager.h", false},
      {"engine/scene_manager.cpp", "engine/world.h", true},
      {"engine/app/input_script.cpp", "engine/data/json_pointer.h", true},
      {"engine/data/assets.h", "engine/physics/layers.h", false},
      {"engine/data/assets.cpp", "engine/scene/scene.h", true},
      {"engine/render/gl_renderer.cpp", "engine/world.h", false},
      {"engine/ui/ui_system.cpp", "engine/app/window.h", false},
      {"engine/app/window.cpp", "engine/world.h", true},
      {"engine/world.cpp", "engine/ui/ui_system.h", true},
      {"flow/game_manager.cpp", "engine/world.h", true},
      // The game folders' order, both ways, and the ends of it.
      {"flow/game_manager.cpp", "core/pooling_manager.h", true},
      {"flow/game_manager.cpp", "combat/boss_controller.h", false},
      {"level/level_manager.cpp", "flow/game_manager.h", true},
      {"level/level_manager.cpp", "hud/progressbar_controller.h", false},
      {"combat/attacker.cpp", "level/enemy_controller.h", true},
      {"combat/attacker.cpp", "player/player_controller.h", false},
      {"player/player_controller.cpp", "combat/standing_ally_poolable.h", true},
      {"player/player_controller.cpp", "hud/camera_manager.h", false},
      {"hud/camera_manager.cpp", "player/player_controller.h", true},
      {"hud/camera_manager.cpp", "playtest/autoplay.h", false},
      {"playtest/autoplay.cpp", "hud/canvas_manager.h", true},
      {"core/pool.cpp", "flow/game_manager.h", false},
      {"core/pool.h", "core/standard_poolable.h", true},
      {"main.cpp", "playtest/autoplay.h", true},
      // Art: registered art, beside the order.
      {"art/figure_meshes.cpp", "art/model_meshes.h", true},
      {"art/figure_meshes.cpp", "engine/render/mesh_kit.h", true},
      {"art/figure_meshes.cpp", "combat/attacker.h", false},
      {"art/figure_meshes.cpp", "core/logger.h", false},
      {"combat/attacker.cpp", "art/figure_rig.h", false},
      {"engine/render/graphics.cpp", "art/model_meshes.h", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!Violation(c.file, c.header), c.allowed) << c.file << " -> " << c.header;
}

TEST(IncludeRulesTest, TheSourceTreeKeepsEveryRule) {
  const fs::path src = fs::path(SKYDROP_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  int files = 0;
  std::vector<std::string> problems;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    const std::string file = fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[1].str();
      if (auto why = Violation(file, header))
        problems.push_back(file + ":" + std::to_string(number) + ": " + *why);
    }
  }
  EXPECT_GT(files, 100) << "the source tree was not found at " << src;
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The browser build differs from the desktop's only inside the engine: a game file that asks
// which target it is built for would make the two games differ.
TEST(IncludeRulesTest, OnlyTheEngineAsksWhichTargetItIsBuiltFor) {
  const fs::path src = fs::path(SKYDROP_SOURCE_DIR) / "src";
  std::vector<std::string> problems;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string file = fs::relative(entry.path(), src).generic_string();
    if (StartsWith(file, kEngine)) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
      if (line.find("__EMSCRIPTEN__") != std::string::npos)
        problems.push_back(file + ":" + std::to_string(number));
  }
  for (const std::string& p : problems) ADD_FAILURE() << p << ": a target test in game code";
}

}  // namespace
}  // namespace sky
