// The level fixture (tests/fixtures/level) entered in a headless world with a seeded random
// source, the warnings given to the game's Logger collected, and helpers to set a platform up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "level/level_manager.h"
#include "level/platform_controller.h"
#include "support/data_test_types.h"

namespace sky::test {

inline std::string LevelFixtureDir() {
  return std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/level";
}

class LevelTest : public testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    Logger::SetWatcher([this](std::string_view text, Logger::LogLevel level, const SceneObject*) {
      if (level == Logger::LogLevel::Warning) warnings.emplace_back(text);
    });
    ASSERT_TRUE(EnterFirstScene(world, LevelFixtureDir(), assets));
    world.Random().Seed(7);
    level = LevelManager::instance.Get();
    ASSERT_NE(level, nullptr);
  }
  void TearDown() override { Logger::SetWatcher({}); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  // A clone of the fixture's platform template standing at `at`, not yet set up.
  PlatformController& NewPlatform(Vec3 at = Vec3(0)) {
    SceneObject& clone = world.Instantiate(*level->platformPrefab.Prototype());
    clone.SetPosition(at);
    return *clone.GetComponent<PlatformController>();
  }

  static std::vector<SceneObject*> Children(const Ref<SceneObject>& container) {
    std::vector<SceneObject*> out;
    if (container)
      for (SceneObject* c : container->Children()) out.push_back(c);
    return out;
  }

  World world;
  std::unique_ptr<Assets> assets;
  LevelManager* level = nullptr;
  std::vector<std::string> warnings;
};

inline GateController::GateConfig Gate(
    int layer, GateController::Function function = GateController::Function::Add) {
  GateController::GateConfig config;
  config.layer = static_cast<GateController::GateLayer>(layer);
  config.function = function;
  config.value = 1;
  config.sizeMultiplier = 1;
  return config;
}

}  // namespace sky::test
