// The progress bar: one step per platform, a fill that eases towards the target without passing
// it, and a long frame that lands on the target at once.
#include "hud/progressbar_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/image.h"
#include "hud_test_world.h"

namespace sky::test {
namespace {

class ProgressbarControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(hud.world.Scene());
    SceneObject& o = hud.Widget("Progress");
    fill = &hud.world.Scene().CreateObject("Fill", &o).AddComponent<Image>();
    fill->fillAmount = 0;
    bar = &o.AddComponent<ProgressbarController>();
    bar->fillImage = fill;
  }

  HudTestWorld hud;
  Image* fill = nullptr;
  ProgressbarController* bar = nullptr;
};

TEST_F(ProgressbarControllerTest, FourPlatformsMakeQuarterStepsAndTheBarEasesUpWithoutOvershoot) {
  hud.Step();
  ASSERT_EQ(ProgressbarController::instance.Get(), bar);
  bar->Init(4);
  EXPECT_FLOAT_EQ(bar->platformCount, 4);
  EXPECT_FLOAT_EQ(bar->progressPerIncrement, 0.25f);
  EXPECT_FLOAT_EQ(bar->currentProgress, 0);
  for (int i = 0; i < 3; ++i) bar->Increment();
  // The boss platform's clearing calls no increment: the level ends at three quarters.
  EXPECT_FLOAT_EQ(bar->currentProgress, 0.75f);

  float last = fill->fillAmount;
  for (int frame = 0; frame < 180; ++frame) {
    hud.Step();
    ASSERT_GE(fill->fillAmount, last) << "frame " << frame;
    ASSERT_LE(fill->fillAmount, 0.75f) << "frame " << frame;
    last = fill->fillAmount;
  }
  EXPECT_NEAR(fill->fillAmount, 0.75f, 1e-3f);
}

TEST_F(ProgressbarControllerTest, ClosesAShareOfTheGapOfThreeTimesTheFrameTimeAtMostAll) {
  struct Case {
    float dt;
    float expected;  // from a fill of 0.2 towards 0.6
  } cases[] = {
      {0.1f, 0.2f + 0.4f * 0.3f},
      {1.0f / 3, 0.6f},
      {0.5f, 0.6f},
      {2.0f, 0.6f},
  };
  hud.Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    fill->fillAmount = 0.2f;
    bar->currentProgress = 0.6f;
    hud.world.Step(c.dt);
    EXPECT_NEAR(fill->fillAmount, c.expected, 1e-5f);
  }
}

TEST_F(ProgressbarControllerTest, InitRestartsTheTargetAndTheBarEasesBackFromWhatItShows) {
  hud.Step();
  fill->fillAmount = 0.5f;
  bar->currentProgress = 0.5f;
  bar->Init(3);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f) << "Init leaves the image alone";
  EXPECT_FLOAT_EQ(bar->currentProgress, 0);
  EXPECT_FLOAT_EQ(bar->progressPerIncrement, 1.0f / 3);
  hud.Step();
  EXPECT_LT(fill->fillAmount, 0.5f);
  EXPECT_GT(fill->fillAmount, 0);
}

TEST_F(ProgressbarControllerTest, DegenerateCountsKeepTheFillAFraction) {
  hud.Step();
  bar->Init(0);  // a stage without platforms: no step to take rather than an infinite one
  EXPECT_FLOAT_EQ(bar->progressPerIncrement, 0);
  bar->Increment();
  hud.world.Step(1);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0);

  bar->Init(2);
  for (int i = 0; i < 3; ++i) bar->Increment();  // one more than there are platforms
  hud.world.Step(1);
  EXPECT_FLOAT_EQ(fill->fillAmount, 1);
}

}  // namespace
}  // namespace sky::test
