// The boss fight's framing: the final camera's target moves to look across the line between the
// player's unit and the chibi boss, from the side the camera was on, so neither hides the other.
#include "hud/final_cam_framing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "level/platform_controller.h"
#include "player/player_controller.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

struct FramingWorld {
  FramingWorld() {
    Scene& scene = world.Scene();
    Scene::CreationBatch batch(scene);
    player = &scene.CreateObject("Player").AddComponent<PlayerController>();
    platform = &scene.CreateObject("Platform").AddComponent<PlatformController>();
    unit = &scene.CreateObject("Unit");
    chibi = &scene.CreateObject("Chibi");
    target = &scene.CreateObject("FinalCamTarget");
    framing = &target->AddComponent<FinalCamFraming>();
  }
  // The fight on: the units at `a` and `b`, the platform in its boss phase and the player's.
  void Fight(Vec3 a, Vec3 b) {
    unit->SetPosition(a);
    chibi->SetPosition(b);
    platform->isBossPhase = true;
    platform->currrntPlayerBoss = Ref<SceneObject>(unit);
    platform->chibiBoss = Ref<SceneObject>(chibi);
    player->activePlatform = Ref<PlatformController>(platform);
  }
  // Degrees between the directions from the camera target to each unit's chest.
  float ApartDegrees() const {
    const Vec3 eye = target->Position();
    const Vec3 up(0, framing->lookHeight, 0);
    const Vec3 u = glm::normalize(unit->Position() + up - eye);
    const Vec3 c = glm::normalize(chibi->Position() + up - eye);
    return glm::degrees(std::acos(std::clamp(glm::dot(u, c), -1.0f, 1.0f)));
  }

  World world;
  PlayerController* player = nullptr;
  PlatformController* platform = nullptr;
  SceneObject* unit = nullptr;
  SceneObject* chibi = nullptr;
  SceneObject* target = nullptr;
  FinalCamFraming* framing = nullptr;
};

TEST(FinalCamFraming, LooksAcrossTheLineBetweenTheUnitsFromTheCameraSide) {
  struct Case {
    const char* what;
    Vec3 camera;
    float sideZ;  // the sign of z the camera must end on
  } const cases[] = {
      {"behind the player's unit, along the line", {-30, 8, 0.5f}, 1},
      {"on the far side", {2, 8, -25}, -1},
      {"on the near side", {-4, 8, 25}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramingWorld w;
    w.framing->ease = 0;
    w.target->SetPosition(c.camera);
    w.Fight({-1.5f, 0, 0}, {1.5f, 0, 0});
    w.world.Step(kDt);
    EXPECT_TRUE(w.framing->framing);
    const Vec3 eye = w.target->Position();
    EXPECT_NEAR(eye.x, 0, 1e-3f) << "across the line, at its middle";
    EXPECT_NEAR(std::abs(eye.z), w.framing->distance, 1e-3f);
    EXPECT_GT(eye.z * c.sideZ, 0) << "on the camera's side";
    EXPECT_NEAR(eye.y, w.framing->height, 1e-3f);
    // Looking at the middle of the two, and seeing them apart.
    const Vec3 forward = w.target->Rotation() * kForward;
    const Vec3 toMiddle = glm::normalize(Vec3(0, w.framing->lookHeight, 0) - eye);
    EXPECT_GT(glm::dot(forward, toMiddle), 0.999f);
    EXPECT_GT(w.ApartDegrees(), 8) << "neither hides the other";
  }
}

TEST(FinalCamFraming, EasesThereAndStaysWhenTheFightIsOver) {
  FramingWorld w;
  const Vec3 start(-30, 8, 0.5f);
  w.target->SetPosition(start);
  w.Fight({-1.5f, 0, 0}, {1.5f, 0, 0});
  w.world.Step(kDt);
  const float first = glm::length(w.target->Position() - start);
  EXPECT_GT(first, 0) << "on its way";
  const Vec3 there(0, w.framing->height, w.framing->distance);
  EXPECT_LT(first, glm::length(there - start) * 0.2f) << "not there at once";
  for (int i = 0; i < 300; ++i) w.world.Step(kDt);
  EXPECT_NEAR(glm::length(w.target->Position() - there), 0, 0.05f);

  // The chibi boss falls: the view stays where the fight ended.
  const Vec3 ended = w.target->Position();
  w.chibi->SetActive(false);
  w.unit->SetPosition({20, 0, 20});
  for (int i = 0; i < 30; ++i) w.world.Step(kDt);
  EXPECT_FALSE(w.framing->framing);
  EXPECT_EQ(w.target->Position(), ended);

  // Outside a boss phase nothing is framed.
  FramingWorld regular;
  regular.target->SetPosition(start);
  regular.Fight({-1.5f, 0, 0}, {1.5f, 0, 0});
  regular.platform->isBossPhase = false;
  regular.world.Step(kDt);
  EXPECT_FALSE(regular.framing->framing);
  EXPECT_EQ(regular.target->Position(), start);
}

}  // namespace
}  // namespace sky
