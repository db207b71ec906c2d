// The try-again text: hidden from the first frame, then on each show a three-second flash that
// grows from three quarters to full size while fading out evenly, and hides again.
#include "ui/try_again_text_controller.h"

#include <gtest/gtest.h>

#include "hud_test_world.h"
#include "platform/ui/text.h"

namespace sky::test {
namespace {

TEST(TryAgainTextControllerTest, HiddenUntilShownThenGrowsAndFadesOutOverThreeSeconds) {
  HudTestWorld hud;
  Text* label = nullptr;
  {
    Scene::CreationBatch batch(hud.world.Scene());
    SceneObject& o = hud.Widget("TryAgain");
    label = &o.AddComponent<Text>();
    label->text = "TRY AGAIN!";
    o.AddComponent<TryAgainTextController>();
  }
  hud.Step();
  EXPECT_FALSE(label->Enabled());
  EXPECT_EQ(hud.DrawnVertices(), 0) << "nothing is drawn on the first frame";

  TryAgainTextController* flash = TryAgainTextController::instance.Get();
  ASSERT_TRUE(flash);
  label->color.a = 0.3f;
  flash->Show();
  EXPECT_TRUE(label->Enabled());
  EXPECT_FLOAT_EQ(label->Object().LocalScale().x, 0.75f);
  EXPECT_FLOAT_EQ(label->color.a, 1) << "starts opaque whatever it showed";

  hud.StepSeconds(1.5f);
  EXPECT_TRUE(label->Enabled());
  EXPECT_GT(hud.DrawnVertices(), 0);
  EXPECT_NEAR(label->color.a, 0.5f, 0.02f) << "the fade is linear";
  EXPECT_GT(label->Object().LocalScale().x, 0.75f);
  EXPECT_LT(label->Object().LocalScale().x, 1);

  hud.StepSeconds(1.45f);
  EXPECT_TRUE(label->Enabled());
  hud.StepSeconds(0.1f);
  EXPECT_FALSE(label->Enabled());
  EXPECT_FLOAT_EQ(label->color.a, 0);
  EXPECT_FLOAT_EQ(label->Object().LocalScale().y, 1);

  flash->Show();  // a later reset flashes it again
  EXPECT_TRUE(label->Enabled());
  EXPECT_FLOAT_EQ(label->color.a, 1);
  EXPECT_FLOAT_EQ(label->Object().LocalScale().z, 0.75f);
}

}  // namespace
}  // namespace sky::test
