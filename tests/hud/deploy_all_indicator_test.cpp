// The boss indicator: hidden from creation, a back-and-forth pulse between its own scale and half
// size once shown, hidden without stopping the pulse, and the pulse killed with the object.
#include "hud/deploy_all_indicator.h"

#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "hud_test_world.h"

namespace sky::test {
namespace {

class DeployAllIndicatorTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(hud.world.Scene());
    badge = &hud.Widget("DeployAll");
    badge->SetLocalScale(Vec3(0.8f));
    badge->AddComponent<Image>();
    indicator = &badge->AddComponent<DeployAllIndicator>();
  }

  float Scale() const { return badge->LocalScale().x; }

  HudTestWorld hud;
  SceneObject* badge = nullptr;
  DeployAllIndicator* indicator = nullptr;
};

TEST_F(DeployAllIndicatorTest, HiddenOnCreationAndPulsingBetweenItsScaleAndHalfOnceShown) {
  EXPECT_EQ(DeployAllIndicator::instance.Get(), indicator);
  EXPECT_FALSE(badge->ActiveSelf());
  hud.StepSeconds(1);
  EXPECT_FALSE(badge->ActiveSelf());
  EXPECT_EQ(hud.DrawnVertices(), 0);

  indicator->Show();
  EXPECT_TRUE(badge->ActiveSelf());
  float low = 1, high = 0;
  for (int frame = 0; frame < 150; ++frame) {
    hud.Step();
    low = std::min(low, Scale());
    high = std::max(high, Scale());
    if (frame == 29) {
      EXPECT_NEAR(Scale(), 0.5f, 1e-3f) << "half a second down";
    }
    if (frame == 59) {
      EXPECT_NEAR(Scale(), 0.8f, 1e-3f) << "and half a second back";
    }
  }
  EXPECT_NEAR(low, 0.5f, 1e-4f);
  EXPECT_NEAR(high, 0.8f, 0.01f);
  EXPECT_GT(hud.DrawnVertices(), 0);
}

TEST_F(DeployAllIndicatorTest, HidingLeavesThePulseRunning) {
  indicator->Show();
  hud.StepSeconds(0.25f);
  indicator->Hide();
  EXPECT_FALSE(badge->ActiveSelf());
  EXPECT_EQ(hud.world.Tweens().ActiveCount(), 1);
  hud.StepSeconds(0.25f);
  EXPECT_NEAR(Scale(), 0.5f, 1e-4f) << "the pulse went on while hidden";
}

TEST_F(DeployAllIndicatorTest, DestroyingTheIndicatorKillsItsPulseAtOnce) {
  indicator->Show();
  hud.StepSeconds(0.2f);
  ASSERT_EQ(hud.world.Tweens().ActiveCount(), 1);
  indicator->Destroy(*badge);
  hud.Step();
  // Killed on destruction rather than left for the tween pass to drop a frame later.
  EXPECT_EQ(hud.world.Tweens().ActiveCount(), 0);
  EXPECT_FALSE(DeployAllIndicator::instance);
}

}  // namespace
}  // namespace sky::test
