// The helicopter and camera rig templates in the helo fixture (a platform with gate rings):
// the controller's references land on the model's parts, a door slides back along the body, and
// once circling the game camera sees the platform and the gates before it from outside their
// reach. With SKYDROP_HELO_SHOT=/tmp/helo (it needs a GL context; SDL's offscreen driver will
// do) it also saves <prefix>-menu.png, -game.png and -final.png, for looking at by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/window.h"
#include "engine/camera/virtual_camera.h"
#include "engine/data/assets.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "hud/camera_manager.h"
#include "player/helo_controller.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kAspect = 720.0f / 1280;  // portrait

// True when `p` lies inside the view's frustum on a portrait screen, `margin` short of its edges.
bool InView(const CameraView& view, Vec3 p, float margin = 0.05f) {
  const Vec3 local = glm::inverse(view.rotation) * (p - view.position);
  if (local.z <= view.ClipNear()) return false;
  const float tanHalf = std::tan(glm::radians(view.fieldOfView) / 2) * (1 - margin);
  return std::abs(local.y / local.z) < tanHalf && std::abs(local.x / local.z) < tanHalf * kAspect;
}

class HelicopterLook : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        EnterFirstScene(world, std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/helo", assets));
    helicopter = world.Scene().Find("HeloOrbiter/Helicopter");
    platform = world.Scene().Find("Platform");
    ASSERT_TRUE(helicopter && platform);
    helo = helicopter->GetComponent<HeloController>();
    ASSERT_TRUE(helo);
    cams = CameraManager::instance.Get();
    ASSERT_TRUE(cams);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  // Circles the platform and films it from the game camera, as the player's seat does.
  void StartCircling(int frames) {
    Step();
    helo->SetOrbitCenter(*platform);
    cams->GetCam(CameraManager::CamType::Game)->follow =
        Ref<SceneObject>(helicopter->Find("CamTarget"));
    cams->SetCam(CameraManager::CamType::Game);
    Step(frames);
  }

  World world;
  std::unique_ptr<Assets> assets;
  SceneObject* helicopter = nullptr;
  SceneObject* platform = nullptr;
  HeloController* helo = nullptr;
  CameraManager* cams = nullptr;
};

TEST_F(HelicopterLook, TheControllerMovesTheModelsOwnRotorsAndDoors) {
  struct Case {
    const char* name;
    const Ref<SceneObject>& ref;
    const char* part;
  } cases[] = {{"main rotor", helo->mainRotor, "Model/Body/MainRotor"},
               {"tail rotor", helo->tailRotor, "Model/Body/TailRotor"},
               {"left door", helo->leftDoor, "Model/Body/LeftDoorRail/LeftDoor"},
               {"right door", helo->rightDoor, "Model/Body/RightDoorRail/RightDoor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.ref);
    EXPECT_EQ(c.ref.Get(), helicopter->Find(c.part));
  }
  // Open, each door slides towards the tail along the body, by 1.5 of the rail's units.
  Step();
  const Vec3 back = -helicopter->Forward();
  for (const Case& c : {cases[2], cases[3]}) {
    SCOPED_TRACE(c.name);
    const Vec3 closed = c.ref->Position();
    helo->OpenDoor(c.name[0] == 'l' ? HeloController::Door::Left : HeloController::Door::Right);
    Step(65);
    const Vec3 moved = c.ref->Position() - closed;
    EXPECT_NEAR(glm::dot(moved, back), 1.5f * helicopter->LossyScale().z, 1e-3f);
    EXPECT_NEAR(glm::length(moved - back * glm::dot(moved, back)), 0, 1e-3f);
  }
}

TEST_F(HelicopterLook, CirclingOutsideTheGatesTheGameCameraSeesThePlatformAndTheNearGates) {
  StartCircling(120);
  const Vec3 centre = platform->Position();
  const Vec3 out = helicopter->Position() - centre;
  EXPECT_GT(std::hypot(out.x, out.z), 15.5f + 3) << "beyond the outer gate ring";
  EXPECT_GT(out.y, 7 + 2) << "above the highest gates";

  const CameraView& view = world.Cameras().View();
  ASSERT_FALSE(world.Cameras().IsBlending());
  const Vec3 towards = Normalized(Vec3(-out.x, 0, -out.z));
  const Vec3 across = Vec3(towards.z, 0, -towards.x);
  struct Point {
    const char* name;
    Vec3 at;
  } points[] = {
      {"platform centre", centre},
      {"near rim", centre - towards * 6.0f},
      {"far rim", centre + towards * 6.0f},
      {"left rim", centre + across * 6.0f},
      {"right rim", centre - across * 6.0f},
      {"inner gate ring, near", centre - towards * 8.5f + Vec3(0, 3, 0)},
      {"middle gate ring, near", centre - towards * 12.0f + Vec3(0, 5, 0)},
  };
  for (const Point& p : points) EXPECT_TRUE(InView(view, p.at)) << p.name;
}

TEST_F(HelicopterLook, Pictures) {
  const char* prefix = std::getenv("SKYDROP_HELO_SHOT");
  if (!prefix || !*prefix) GTEST_SKIP() << "set SKYDROP_HELO_SHOT to a path prefix for the PNGs";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  std::unique_ptr<Window> window = Window::Open(720, 1280, 0, error);
  ASSERT_NE(window, nullptr) << error;
  world.SetBackend(window.get());
  Step(30);
  EXPECT_TRUE(window->SaveScreenshot(std::string(prefix) + "-menu.png", error)) << error;
  helo->OpenDoor(HeloController::Door::Right);
  StartCircling(150);
  EXPECT_TRUE(window->SaveScreenshot(std::string(prefix) + "-game.png", error)) << error;
  cams->GetCam(CameraManager::CamType::Final)->follow =
      Ref<SceneObject>(helicopter->Find("FinalCamTarget"));
  cams->SetCam(CameraManager::CamType::Final);
  Step(120);
  EXPECT_TRUE(window->SaveScreenshot(std::string(prefix) + "-final.png", error)) << error;
  world.SetBackend(nullptr);
}

}  // namespace
}  // namespace sky::test
