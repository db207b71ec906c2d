// The try-again text: hidden from the first frame, then on each show a three-second flash that
// shakes, grows from three quarters to full size while fading out evenly on its plate, and hides
// again.
#include "hud/try_again_text_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "hud_test_world.h"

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

// The plate under the label comes and goes with it, from the alpha the data gives it; the shake
// leaves the label where it stood, and a show over a running one runs its whole length.
TEST(TryAgainTextControllerTest, ThePlateFadesWithTheLabelAndAShowOverARunningOneRunsInFull) {
  HudTestWorld hud;
  Text* label = nullptr;
  Image* plate = nullptr;
  RectTransform* box = nullptr;
  {
    Scene::CreationBatch batch(hud.world.Scene());
    SceneObject& o = hud.Widget("TryAgain");
    box = &o.AddComponent<RectTransform>();
    box->position = {30, 0};
    plate = &o.AddComponent<Image>();
    plate->color = {0.03f, 0.04f, 0.1f, 0.9f};
    label = &o.AddComponent<Text>();
    label->text = "TRY AGAIN!";
    o.AddComponent<TryAgainTextController>();
  }
  hud.Step();
  EXPECT_FALSE(plate->Enabled());
  TryAgainTextController* flash = TryAgainTextController::instance.Get();
  ASSERT_TRUE(flash);

  flash->Show();
  EXPECT_TRUE(plate->Enabled());
  EXPECT_FLOAT_EQ(plate->color.a, 0.9f);
  float reach = 0;
  for (int i = 0; i < 12; ++i) {
    hud.Step();
    reach = std::max(reach, std::abs(box->position.x - 30));
  }
  EXPECT_GT(reach, 4) << "no shake";
  flash->Show();  // again, mid-shake
  hud.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(box->position.x, 30);
  EXPECT_NEAR(plate->color.a, 0.9f * (1 - 0.5f / 3), 0.02f) << "fades evenly with the label";
  EXPECT_NEAR(plate->color.a / 0.9f, label->color.a, 0.02f);

  // A later reset while the flash still shows: the new flash runs its whole length.
  flash->Show();
  hud.StepSeconds(2.75f);
  EXPECT_TRUE(label->Enabled()) << "the older fade ended and hid the newer flash";
  EXPECT_TRUE(plate->Enabled());
  EXPECT_NEAR(label->color.a, 0.25f / 3, 0.02f);
  hud.StepSeconds(0.35f);
  EXPECT_FALSE(plate->Enabled());
  EXPECT_FALSE(label->Enabled());
  flash->Show();
  EXPECT_FLOAT_EQ(plate->color.a, 0.9f) << "each show starts from the data's alpha";
}

}  // namespace
}  // namespace sky::test
