#include "support/data_test_types.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/game_data.h"
#include "engine/scene/component_type.h"
#include "engine/world.h"

namespace sky::test {

SKY_REGISTER_COMPONENT(DataHealth);
SKY_REGISTER_COMPONENT(DataSpawner);
SKY_REGISTER_COMPONENT(DataPlatform);

TempDataDir::TempDataDir() {
  static int counter = 0;
  path_ = std::filesystem::temp_directory_path() /
          ("skydrop-data-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDataDir::~TempDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDataDir::Write(const std::string& relative, const std::string& text) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

::testing::AssertionResult EnterFirstScene(World& world, const std::filesystem::path& dir,
                                           std::unique_ptr<Assets>& assets) {
  std::vector<Problem> problems;
  assets = LoadGameData(world, dir, problems);
  if (!problems.empty()) return ::testing::AssertionFailure() << problems[0].ToString();
  if (!assets) return ::testing::AssertionFailure() << "no assets from " << dir;
  world.Scenes().SetSource(assets.get());
  if (!world.Scenes().LoadNow(0)) return ::testing::AssertionFailure() << "scene 0 not entered";
  return ::testing::AssertionSuccess();
}

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(SKYDROP_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << relative;
  return text.str();
}

SceneObject& FindOrFail(World& world, const char* path) {
  SceneObject* o = world.Scene().Find(path);
  EXPECT_TRUE(o) << path;
  return o ? *o : world.Scene().CreateObject("missing");
}

}  // namespace sky::test
