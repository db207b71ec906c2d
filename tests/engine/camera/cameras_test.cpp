// The virtual-camera rig: which camera is live, how the view blends between them, and the
// follow and look-at placement.
#include "engine/camera/cameras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/epsilon.hpp>

#include "engine/camera/virtual_camera.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

class CameraTest : public testing::Test {
 protected:
  VirtualCamera& AddCamera(const char* name, int priority, Vec3 position, float fov = 60) {
    SceneObject& o = world.Scene().CreateObject(name);
    o.SetLocalPosition(position);
    auto& camera = o.AddComponent<VirtualCamera>();
    camera.priority = priority;
    camera.fieldOfView = fov;
    return camera;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  const CameraView& View() { return world.Cameras().View(); }

  World world;
  Cameras& cameras = world.Cameras();
};

TEST_F(CameraTest, HighestPriorityLiveCameraWinsAndHandsBackWhenItGoes) {
  cameras.defaultBlend = 0;
  VirtualCamera& menu = AddCamera("menu", 10, {0, 0, 0});
  VirtualCamera& game = AddCamera("game", 20, {10, 0, 0});
  Step();
  EXPECT_EQ(cameras.LiveCamera(), &game);
  EXPECT_EQ(View().position, Vec3(10, 0, 0));

  game.SetEnabled(false);
  Step();
  EXPECT_EQ(cameras.LiveCamera(), &menu);
  EXPECT_EQ(View().position, Vec3(0, 0, 0));

  game.SetEnabled(true);
  menu.Object().SetActive(false);
  game.priority = 0;  // alone now, so it wins whatever its priority
  Step();
  EXPECT_EQ(cameras.LiveCamera(), &game);

  // Equal priorities: the live camera keeps the view.
  menu.Object().SetActive(true);
  menu.priority = 0;
  Step();
  EXPECT_EQ(cameras.LiveCamera(), &game);

  world.Scene().Destroy(game.Object());
  Step(2);
  EXPECT_EQ(cameras.LiveCamera(), &menu);
}

// A floor on the horizontal angle widens the view on a narrow screen only, exactly enough to
// hold that angle, and never narrows it.
TEST_F(CameraTest, NarrowScreenWidensTheViewToItsHorizontalFloor) {
  struct Case {
    const char* name;
    glm::ivec2 screen;
    float minHorizontal;
    float expectedVertical;
  };
  const float portrait = glm::degrees(2 * std::atan(std::tan(glm::radians(20.0f)) * 1280 / 720));
  const Case cases[] = {
      {"portrait phone, widened", {720, 1280}, 40, portrait},
      {"landscape, wide enough already", {1280, 720}, 40, 50},
      {"square, wide enough already", {1000, 1000}, 40, 50},
      {"no floor", {720, 1280}, 0, 50},
      {"no screen size yet", {0, 0}, 40, 50},
  };
  VirtualCamera& camera = AddCamera("menu", 10, {0, 0, 0}, 50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera.minHorizontalFieldOfView = c.minHorizontal;
    world.Input().SetScreenSize(c.screen);
    Step();
    EXPECT_NEAR(View().fieldOfView, c.expectedVertical, 1e-3f);
    if (c.screen.y > 0) {
      const float aspect = static_cast<float>(c.screen.x) / static_cast<float>(c.screen.y);
      const float horizontal =
          glm::degrees(2 * std::atan(std::tan(glm::radians(View().fieldOfView) / 2) * aspect));
      EXPECT_GE(horizontal, c.minHorizontal - 1e-3f);
    }
  }
}

TEST_F(CameraTest, WithoutCamerasTheViewStaysWhereItIs) {
  const Vec3 start = View().position;
  Step();
  EXPECT_EQ(View().position, start);
  VirtualCamera& only = AddCamera("only", 10, {4, 5, 6});
  Step();
  EXPECT_EQ(View().position, Vec3(4, 5, 6)) << "the first camera cuts in";
  only.SetEnabled(false);
  Step();
  EXPECT_EQ(cameras.LiveCamera(), nullptr);
  EXPECT_EQ(View().position, Vec3(4, 5, 6));
}

TEST_F(CameraTest, ChangeOfLiveCameraBlendsAndIsMidwayAtHalfTheBlendTime) {
  cameras.defaultBlend = 1;
  AddCamera("menu", 50, {0, 0, 0}, 40);
  VirtualCamera& game = AddCamera("game", 0, {10, 0, 20}, 80);
  game.Object().SetLocalEulerAngles({0, 90, 0});
  Step();
  ASSERT_FALSE(cameras.IsBlending());

  game.priority = 60;
  Step(30);
  EXPECT_TRUE(cameras.IsBlending());
  EXPECT_EQ(cameras.LiveCamera(), &game);
  EXPECT_TRUE(Near(View().position, {5, 0, 10}));
  EXPECT_NEAR(View().fieldOfView, 60, 1e-3f);
  EXPECT_NEAR(glm::degrees(glm::angle(View().rotation)), 45, 1e-2f);

  Step(30);
  EXPECT_FALSE(cameras.IsBlending());
  EXPECT_EQ(View().position, Vec3(10, 0, 20));
  EXPECT_EQ(View().fieldOfView, 80);
}

TEST_F(CameraTest, CameraThatIsGoneLeavesNothingToBlendFrom) {
  cameras.defaultBlend = 1;
  VirtualCamera& old = AddCamera("old scene", 50, {0, 0, 0});
  Step();
  world.Scene().Destroy(old.Object());
  AddCamera("new scene", 10, {7, 0, 0});
  Step(2);
  EXPECT_FALSE(cameras.IsBlending());
  EXPECT_EQ(View().position, Vec3(7, 0, 0));
}

TEST_F(CameraTest, InterruptedBlendGoesOnFromWhatIsOnScreen) {
  cameras.defaultBlend = 1;
  AddCamera("a", 10, {0, 0, 0});
  VirtualCamera& b = AddCamera("b", 0, {10, 0, 0});
  VirtualCamera& c = AddCamera("c", 0, {10, 10, 0});
  Step();
  b.priority = 20;
  Step(30);
  const Vec3 midway = View().position;
  c.priority = 30;
  Step();
  EXPECT_LT(glm::distance(View().position, midway), 0.1f) << "no jump back to a";
  Step(60);
  EXPECT_EQ(View().position, Vec3(10, 10, 0));
}

TEST_F(CameraTest, FollowOffsetTurnsWithTheTargetAndLookAtAims) {
  cameras.defaultBlend = 0;
  SceneObject& helo = world.Scene().CreateObject("helo");
  helo.SetLocalPosition({5, 0, 0});
  helo.SetLocalEulerAngles({0, 90, 0});  // facing +x
  VirtualCamera& chase = AddCamera("chase", 10, {0, 0, 0});
  chase.follow = &helo;
  chase.followOffset = {0, 2, -4};  // above and behind
  Step();
  EXPECT_TRUE(Near(View().position, {1, 2, 0}));
  EXPECT_TRUE(Near(View().rotation * kForward, {1, 0, 0})) << "turns with the target";

  chase.followSpace = CameraFollowSpace::World;
  SceneObject& platform = world.Scene().CreateObject("platform");
  platform.SetLocalPosition({5, 2, 10});
  chase.lookAt = &platform;
  Step();
  EXPECT_TRUE(Near(View().position, {5, 2, -4}));
  EXPECT_TRUE(Near(View().rotation * kForward, {0, 0, 1}));

  world.Scene().Destroy(helo);
  Step(2);
  EXPECT_TRUE(Near(View().position, {0, 0, 0})) << "a lost target leaves the camera at home";
}

TEST_F(CameraTest, IncomingCamerasOwnBlendTimeWinsOverTheDefault) {
  struct Case {
    const char* what;
    bool customBlend;
    float blendTime;
    float expectedSeconds;  // 0: a cut
  } cases[] = {
      {"no blend time of its own", false, 0.25f, 1},
      {"a longer blend of its own", true, 2, 2},
      {"a cut of its own", true, 0, 0},
      {"a bad value set by code cuts", true, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.Cameras().defaultBlend = 1;
    auto add = [&](const char* name, int priority, Vec3 at) -> VirtualCamera& {
      SceneObject& o = w.Scene().CreateObject(name);
      o.SetLocalPosition(at);
      auto& camera = o.AddComponent<VirtualCamera>();
      camera.priority = priority;
      return camera;
    };
    VirtualCamera& menu = add("menu", 50, {0, 0, 0});
    VirtualCamera& game = add("game", 0, {10, 0, 0});
    game.customBlend = c.customBlend;
    game.blendTime = c.blendTime;
    // The outgoing camera's own time plays no part in the change away from it.
    menu.customBlend = true;
    menu.blendTime = 5;
    w.Step(kDt);
    game.priority = 60;
    const int frames = static_cast<int>(std::lround(c.expectedSeconds * 60));
    for (int i = 0; i < frames / 2; ++i) w.Step(kDt);
    if (frames == 0) {
      w.Step(kDt);
      EXPECT_FALSE(w.Cameras().IsBlending());
      EXPECT_EQ(w.Cameras().View().position, Vec3(10, 0, 0));
      continue;
    }
    EXPECT_TRUE(w.Cameras().IsBlending());
    EXPECT_TRUE(Near(w.Cameras().View().position, {5, 0, 0}, 1e-3f))
        << "midway at half of " << c.expectedSeconds << " s";
    for (int i = 0; i < frames - frames / 2; ++i) w.Step(kDt);
    EXPECT_FALSE(w.Cameras().IsBlending());
  }
}

TEST(CameraData, BlendTimeIsReadFromDataAndANegativeOneIsAProblem) {
  struct Case {
    const char* fields;
    size_t problems;
  } cases[] = {
      {R"("customBlend": true, "blendTime": 0.5)", 0},
      {R"("customBlend": true, "blendTime": 0)", 0},
      {R"("customBlend": true, "blendTime": -0.5)", 1},
      {R"("blendTime": -1)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    test::TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json", std::string(R"({"objects": [{"name": "Cam", "components": [
        {"type": "VirtualCamera", )") +
                                   c.fields + "}]}]}");
    const std::vector<Problem> problems = CheckData(dir.Path());
    ASSERT_EQ(problems.size(), c.problems);
    if (c.problems) {
      EXPECT_EQ(problems[0].pointer, "/objects/0/components/0/blendTime");
      continue;
    }
    World w;
    std::vector<Problem> loadProblems;
    auto assets = LoadGameData(w, dir.Path(), loadProblems);
    ASSERT_NE(assets, nullptr);
    w.Scenes().SetSource(assets.get());
    ASSERT_TRUE(w.Scenes().LoadNow(0));
    w.Step(kDt);
    const VirtualCamera* camera = w.Cameras().LiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->customBlend);
    EXPECT_EQ(camera->BlendTimeOr(9), camera->blendTime);
  }
}

// A sound's stereo place is where the view puts its source across the screen: the edges are
// full left and right, height and distance along the view do not move it, and a source behind
// the camera keeps the side it is on.
TEST(CameraViewPan, APointPansByItsPlaceAcrossTheScreen) {
  const float edge = std::tan(glm::radians(30.0f)) * 10;  // half the view's height at depth 10
  struct Case {
    const char* what;
    float yaw;  // degrees about the vertical axis; 0 looks along +z
    float aspect;
    Vec3 point;
    float pan;
  };
  const Case cases[] = {
      {"straight ahead", 0, 0.5f, {0, 0, 10}, 0},
      {"far ahead and high up", 0, 0.5f, {0, 40, 300}, 0},
      {"on the right edge", 0, 0.5f, {edge * 0.5f, 0, 10}, 1},
      {"half way to the left edge", 0, 0.5f, {-edge * 0.25f, 3, 10}, -0.5f},
      {"the same place on a wide screen", 0, 2, {-edge * 0.25f, 3, 10}, -0.125f},
      {"beyond the right edge", 0, 0.5f, {50, 0, 10}, 1},
      {"behind, on the left", 0, 0.5f, {-edge * 0.25f, 0, -10}, -0.5f},
      {"beside the camera, on the right", 0, 0.5f, {2, 0, 0}, 1},
      {"at the camera", 0, 0.5f, {0, 0, 0}, 0},
      {"turned to look along +x, a point on its right", 90, 1, {10, 0, -edge * 0.5f}, 0.5f},
      {"turned to look along +x, a point on its left", 90, 1, {10, 0, edge}, -1},
      {"no screen size", 0, 0, {-edge * 0.5f, 0, 10}, -0.5f},
  };
  for (const Case& c : cases) {
    CameraView view;
    view.position = {0, 0, 0};
    view.rotation = QuatFromEuler({0, c.yaw, 0});
    view.fieldOfView = 60;
    EXPECT_NEAR(view.ScreenPan(c.point, c.aspect), c.pan, 1e-4f) << c.what;
  }
  CameraView view;
  EXPECT_EQ(view.ScreenPan(Vec3(std::nanf("")), 0.5f), 0) << "a point that is no place centres";
}

}  // namespace
}  // namespace sky
