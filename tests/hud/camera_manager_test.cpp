// The camera manager: one of its five cameras is made live by priority, by a call or by the
// level start, and the stage's camera rig template hands out the camera of each purpose.
#include "hud/camera_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/camera/virtual_camera.h"
#include "engine/data/assets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

constexpr float kDt = 1.0f / 60;
using CamType = CameraManager::CamType;
constexpr CamType kTypes[] = {CamType::Menu, CamType::Game, CamType::Win, CamType::Fail,
                              CamType::Final};

// A manager over five cameras made in code, with a game manager beside it unless told not to.
struct RigWorld {
  explicit RigWorld(std::array<int, 5> priorities, bool withGame = true) {
    Scene::CreationBatch batch(world.Scene());
    if (withGame) game = &world.Scene().CreateObject("GameManager").AddComponent<GameManager>();
    SceneObject& rig = world.Scene().CreateObject("CameraRig");
    manager = &rig.AddComponent<CameraManager>();
    Ref<VirtualCamera>* slots[] = {&manager->menuCam, &manager->gameCam, &manager->winCam,
                                   &manager->failCam, &manager->finalCam};
    for (int i = 0; i < 5; ++i) {
      SceneObject& o = world.Scene().CreateObject("Cam" + std::to_string(i), &rig);
      o.SetLocalPosition({static_cast<float>(i) * 10, 0, 0});
      cams[i] = &o.AddComponent<VirtualCamera>();
      cams[i]->priority = priorities[i];
      *slots[i] = Ref<VirtualCamera>(cams[i]);
    }
  }
  std::array<int, 5> Priorities() const {
    std::array<int, 5> p{};
    for (int i = 0; i < 5; ++i) p[i] = cams[i]->priority;
    return p;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  World world;
  GameManager* game = nullptr;
  CameraManager* manager = nullptr;
  std::array<VirtualCamera*, 5> cams{};
};

TEST(CameraManager, SetCamGivesThatCamera50AndTheOthers0WhateverTheyHad) {
  const std::array<int, 5> before[] = {{10, 0, 0, 0, 0}, {50, 50, 50, 50, 50}, {-3, 99, 7, 0, 51}};
  for (const std::array<int, 5>& start : before) {
    for (CamType type : kTypes) {
      const int t = static_cast<int>(type);
      SCOPED_TRACE("type " + std::to_string(t) + ", first priority " + std::to_string(start[0]));
      RigWorld rig(start, false);
      EXPECT_EQ(rig.manager->GetCam(type), rig.cams[t]) << "the camera of that type";
      rig.manager->SetCam(type);
      std::array<int, 5> expected{};
      expected[t] = 50;
      EXPECT_EQ(rig.Priorities(), expected);
      rig.manager->SetCam(type);
      EXPECT_EQ(rig.Priorities(), expected) << "the same type again changes nothing";
      rig.Step();
      EXPECT_EQ(rig.world.Cameras().LiveCamera(), rig.cams[t]);
    }
  }
}

TEST(CameraManager, TheLevelStartSwitchesToTheGameCameraOnItsOwn) {
  RigWorld rig({10, 0, 0, 0, 0});
  rig.Step();
  EXPECT_EQ(rig.world.Cameras().LiveCamera(), rig.cams[0]) << "the menu view before the start";
  ASSERT_EQ(rig.game->LevelStartedEvent.SubscriberCount(), 1u) << "the manager alone listens";
  rig.game->StartGame();
  EXPECT_EQ(rig.Priorities(), (std::array<int, 5>{0, 50, 0, 0, 0}));
  rig.Step();
  EXPECT_EQ(rig.world.Cameras().LiveCamera(), rig.cams[1]);
}

// The stage's rig as data: the menu view is live on load and each purpose has its own camera.
TEST(CameraManager, TheRigTemplateStartsOnTheMenuAndNamesEachCameraByPurpose) {
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(
      EnterFirstScene(world, std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/helo", assets));
  world.Step(kDt);
  CameraManager* manager = CameraManager::instance.Get();
  ASSERT_TRUE(manager);
  const char* names[] = {"Menu", "Game", "Win", "Fail", "Final"};
  for (CamType type : kTypes) {
    const int t = static_cast<int>(type);
    SCOPED_TRACE(names[t]);
    VirtualCamera* cam = manager->GetCam(type);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->Object().Name(), names[t]);
    EXPECT_TRUE(cam->customBlend);
    EXPECT_GT(cam->blendTime, 0) << "a switch blends rather than cuts";
  }
  EXPECT_EQ(world.Cameras().LiveCamera(), manager->GetCam(CamType::Menu));
}

}  // namespace
}  // namespace sky::test
