// Gate fading: the alpha a gate heads for from its size on the screen and the share of its
// platform it stands before, and the shipped gate before the camera fading smoothly, staying
// lit enough while the aim line lights it and coming back as it moves away, its play untouched.
#include "level/gate_fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/input.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "level/gate_controller.h"
#include "level/platform_controller.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

using Function = GateController::Function;
using GateLayer = GateController::GateLayer;

TEST(GateFadeTarget, BigGatesBeforeThePlatformAndGatesFillingTheViewFade) {
  World world;
  GateFade& fade = world.Scene().CreateObject("Gate").AddComponent<GateFade>();
  fade.fadedAlpha = 0.3f;
  fade.litAlpha = 0.6f;
  fade.sizeStart = 0.6f;
  fade.sizeFull = 0.9f;
  fade.coverFull = 0.2f;
  fade.nearStart = 1;
  fade.nearFull = 1.4f;
  struct Case {
    const char* what;
    float span, size, cover;
    bool lit;
    float expected;
  };
  const Case cases[] = {
      {"small, over the platform", 0.2f, 0.4f, 1, false, 1},
      {"at the start of the ramp", 0.3f, 0.6f, 1, false, 1},
      {"halfway up the ramp", 0.4f, 0.75f, 1, false, 0.65f},
      {"big, over the platform", 0.6f, 1.2f, 0.5f, false, 0.3f},
      {"big, over a tenth of the platform", 0.6f, 1.2f, 0.1f, false, 0.65f},
      {"big, beside the platform", 0.6f, 1.2f, 0, false, 1},
      {"big on the screen, small beside a near platform", 0.8f, 0.5f, 1, false, 1},
      {"filling the view, beyond the platform", 1.5f, 0, 0, false, 0.3f},
      {"big, over the platform, lit", 0.6f, 1.2f, 0.5f, true, 0.6f},
      {"small, lit", 0.2f, 0.4f, 0, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(fade.TargetAlpha(c.span, c.size, c.cover, c.lit), c.expected, 1e-4f) << c.what;

  // A lit floor below the faded alpha never makes a lit gate fainter than an unlit one.
  fade.litAlpha = 0.1f;
  EXPECT_NEAR(fade.TargetAlpha(0.6f, 1.2f, 0.5f, true), 0.3f, 1e-4f);
}

// The shipped template in a scene of its own, seen from the still default view (at (0, 10, -20)
// looking along +z) on a portrait screen.
class GateFadeTemplateTest : public testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("layers.json", ReadSourceFile("data/layers.json"));
    dir.Write("templates/Gate.json", ReadSourceFile("data/templates/Gate.json"));
    dir.Write("scenes/S.json", R"({"objects": [{"template": "Gate", "position": [0, 10, 300]}]})");
    ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
    world.Input().SetScreenSize({720, 1280});
    root = world.Scene().Find("Gate");
    ASSERT_NE(root, nullptr);
    gate = root->GetComponent<GateController>();
    fade = root->GetComponent<GateFade>();
    ASSERT_TRUE(gate && fade);
    gate->Init({GateLayer::First, Function::Add, 5, 1}, {3, 3, 3});
    ASSERT_TRUE(gate->mesh);
    frame = gate->mesh->GetComponent<MeshRenderer>();
    ASSERT_NE(frame, nullptr);
    world.Step(kDt);
    ASSERT_EQ(fade->alpha, 1) << "far away, a gate is drawn as it is";
  }

  // Steps until the alpha stands at `target` (within a generous cap), checking on the way that
  // no frame moves it by more than its rate and that the frame's tint carries it.
  bool EaseTo(float target, bool lit = false) {
    for (int frame = 0; frame < 600; ++frame) {
      if (lit) gate->ActivateOutline();
      const float before = fade->alpha;
      world.Step(kDt);
      EXPECT_LE(std::abs(fade->alpha - before), fade->fadeRate * kDt + 1e-5f) << "no popping";
      EXPECT_EQ(this->frame->color.a, fade->alpha);
      if (std::abs(fade->alpha - target) < 1e-5f) return true;
    }
    return false;
  }

  TempDataDir dir;
  World world;
  std::unique_ptr<Assets> assets;
  SceneObject* root = nullptr;
  GateController* gate = nullptr;
  GateFade* fade = nullptr;
  MeshRenderer* frame = nullptr;
};

TEST_F(GateFadeTemplateTest, AGateBeforeTheCameraFadesSmoothlyAndComesBackAsItLeaves) {
  const Vec3 cradleScale = gate->cradle->LocalScale();
  const std::string label = gate->text->text;
  root->SetPosition({0, 10, -16});  // 4 units ahead: it fills the view
  ASSERT_TRUE(EaseTo(fade->fadedAlpha)) << "alpha " << fade->alpha;
  EXPECT_GT(fade->span, fade->nearFull);

  ASSERT_TRUE(EaseTo(std::max(fade->fadedAlpha, fade->litAlpha), true))
      << "a lit gate fades less; alpha " << fade->alpha;
  EXPECT_EQ(frame->material.name, gate->blueGlowMaterial.name) << "and glows as lit";

  root->SetPosition({0, 10, 300});
  ASSERT_TRUE(EaseTo(1)) << "alpha " << fade->alpha;
  EXPECT_EQ(frame->color.a, 1) << "drawn opaque again";

  // Only the frame's look changed.
  EXPECT_EQ(gate->cradle->LocalScale(), cradleScale);
  EXPECT_EQ(gate->text->text, label);
  EXPECT_EQ(gate->text->color.a, 1) << "the label stays readable";
  EXPECT_EQ(gate->Evaluate(10), 15);
}

// A gate shown while it already stands before the camera (its platform comes into view) starts
// faded rather than fading in front of the player.
TEST_F(GateFadeTemplateTest, AGateShownBeforeTheCameraStartsFaded) {
  root->SetActive(false);
  root->SetPosition({0, 10, -16});
  world.Step(kDt);
  root->SetActive(true);
  world.Step(kDt);
  EXPECT_FLOAT_EQ(fade->alpha, fade->fadedAlpha);
  EXPECT_FLOAT_EQ(frame->color.a, fade->fadedAlpha);
}

// The shipped gate on a bare platform 40 units ahead of the still view and 10 below it: where the
// gate stands decides whether it is in the platform's way.
TEST(GateFadeOnPlatform, OnlyAGateBigBeforeThePlatformFades) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("layers.json", ReadSourceFile("data/layers.json"));
  dir.Write("templates/Gate.json", ReadSourceFile("data/templates/Gate.json"));
  dir.Write("scenes/S.json",
            R"({"objects": [{"name": "Platform", "position": [0, 0, 20]}, {"template": "Gate"}]})");
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
  world.Input().SetScreenSize({720, 1280});
  SceneObject* platform = world.Scene().Find("Platform");
  SceneObject* root = world.Scene().Find("Gate");
  ASSERT_TRUE(platform && root);
  platform->AddComponent<PlatformController>().standingRadius = 5;
  root->SetParent(platform, true);
  GateController* gate = root->GetComponent<GateController>();
  GateFade* fade = root->GetComponent<GateFade>();
  ASSERT_TRUE(gate && fade);
  struct Case {
    const char* what;
    Vec3 at;
    float size;
    bool faded;
  };
  // The view's line to the platform's centre passes (0, 5, 0) halfway.
  const Case cases[] = {
      {"halfway, over the platform", {0, 5, 0}, 6, true},
      {"halfway, well beside it", {20, 5, 0}, 6, false},
      {"beyond the platform's centre", {0, -1, 30}, 6, false},
      {"halfway, over the platform, but small", {0, 5, 0}, 2, false},
  };
  for (const Case& c : cases) {
    gate->Init({GateLayer::First, Function::Add, 5, 1}, {c.size, c.size, c.size});
    root->SetPosition(c.at);
    fade->alpha = 1;
    // Until the alpha settles at its target, within a generous cap.
    for (int frame = 0; frame < 600; ++frame) {
      const float before = fade->alpha;
      world.Step(1.0f / 60);
      if (fade->alpha == before) break;
    }
    EXPECT_EQ(fade->alpha < 1, c.faded) << c.what << ": alpha " << fade->alpha << ", size "
                                        << fade->size << ", cover " << fade->cover;
  }
}

}  // namespace
}  // namespace sky::test
