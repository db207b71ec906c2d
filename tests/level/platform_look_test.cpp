// A picture of the level fixture with its first platform shown, for looking at by eye: run with
// SKYDROP_LEVEL_SHOT=/tmp/level.png (it needs a GL context; SDL's offscreen driver will do).
// Without the variable it is skipped, so the test run opens no window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/window.h"
#include "level_test_world.h"

namespace sky::test {
namespace {

TEST(PlatformLook, FirstPlatformShownWithEnemiesSpikesAndGates) {
  const char* path = std::getenv("SKYDROP_LEVEL_SHOT");
  if (!path || !*path) GTEST_SKIP() << "set SKYDROP_LEVEL_SHOT to a PNG path to take the picture";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  std::unique_ptr<Window> window = Window::Open(720, 1280, 0, error);
  ASSERT_NE(window, nullptr) << error;
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, LevelFixtureDir(), assets));
  world.Random().Seed(1);
  world.Step(1.0f / 60);  // the layout
  LevelManager* level = LevelManager::instance.Get();
  ASSERT_NE(level, nullptr);
  ASSERT_FALSE(level->levelPlatforms.empty());
  level->levelPlatforms[0]->Activate();
  world.SetBackend(window.get());
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(window->SaveScreenshot(path, error)) << error;
  world.SetBackend(nullptr);
}

}  // namespace
}  // namespace sky::test
