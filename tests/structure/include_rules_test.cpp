// The include rules that keep the layers apart, checked on every #include line under src/.
// Engine code never knows the game; game code never touches a library directly; the layers never
// include the engine root or the app above them; the scene core and the services depend on no
// other engine folder; data knows nothing of physics.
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
                                               "combat/", "ui/",   "devtools/", "art/"};
const std::vector<std::string> kLibraryPrefixes = {
    "SDL",   "GL/",       "EGL/",    "GLES3/",  "btBullet", "Bullet", "LinearMath/",
    "imgui", "backends/", "sqlite3", "spdlog/", "stb_",     "CLI/",   "emscripten"};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// What is wrong with `file` (relative to src/) including `header`, or nothing.
std::optional<std::string> Violation(const std::string& file, const std::string& header) {
  const bool engine = StartsWith(file, "platform/");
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
  if (StartsWith(file, "platform/scene/") && StartsWith(header, "platform/") &&
      !StartsWith(header, "platform/scene/") && header.find('/', 9) != std::string::npos)
    return "the scene core includes another engine folder: " + header;
  if (StartsWith(file, "platform/services/") && StartsWith(header, "platform/") &&
      !StartsWith(header, "platform/services/") && header.find('/', 9) != std::string::npos)
    return "the services include another engine folder: " + header;
  if (StartsWith(file, "platform/data/") && StartsWith(header, "platform/physics/"))
    return "data includes physics: " + header;
  // The layers sit below the engine root and the app that own them.
  if (engine && !StartsWith(file, "platform/engine/") && !StartsWith(file, "platform/app/") &&
      (StartsWith(header, "platform/engine/") || StartsWith(header, "platform/app/")))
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
      {"platform/render/graphics.cpp", "flow/game_manager.h", false},
      {"platform/render/graphics.cpp", "platform/ui/canvas.h", true},
      {"platform/engine/world.cpp", "ui/canvas_manager.h", false},
      {"core/pool.cpp", "SDL.h", false},
      {"art/figure_meshes.cpp", "btBulletDynamicsCommon.h", false},
      {"flow/game_manager.cpp", "emscripten.h", false},
      {"art/figure_meshes.cpp", "GLES3/gl3.h", false},
      {"ui/canvas_manager.cpp", "imgui.h", false},
      {"flow/game_manager.cpp", "spdlog/spdlog.h", false},
      {"flow/game_manager.cpp", "platform/physics/physics.h", true},
      {"platform/physics/physics.cpp", "btBulletDynamicsCommon.h", true},
      {"platform/scene/scene.cpp", "platform/services/log.h", false},
      {"platform/scene/scene.cpp", "platform/scene/scene_object.h", true},
      {"platform/scene/component.h", "platform/fwd.h", true},
      {"platform/services/trace.cpp", "platform/scene/scene.h", false},
      {"platform/services/settings_store.cpp", "platform/data/json_pointer.h", false},
      {"platform/services/log.h", "platform/fwd.h", true},
      {"platform/app/input_script.cpp", "platform/data/json_pointer.h", true},
      {"platform/data/assets.h", "platform/physics/layers.h", false},
      {"platform/data/assets.cpp", "platform/scene/scene.h", true},
      {"platform/render/gl_renderer.cpp", "platform/engine/world.h", false},
      {"platform/ui/ui_system.cpp", "platform/app/window.h", false},
      {"platform/app/window.cpp", "platform/engine/world.h", true},
      {"platform/engine/world.cpp", "platform/ui/ui_system.h", true},
      {"flow/game_manager.cpp", "platform/engine/world.h", true},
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
      if (auto why = Violation(file, m[1].str()))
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
    if (StartsWith(file, "platform/")) continue;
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
