// The shot counter shows the count it was last given, zero included.
#include "hud/ammo_canvas_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "hud_test_world.h"

namespace sky::test {
namespace {

TEST(AmmoCanvasControllerTest, ShowsTheLastCountInDecimal) {
  HudTestWorld hud;
  Text* label = nullptr;
  {
    Scene::CreationBatch batch(hud.world.Scene());
    SceneObject& o = hud.Widget("Ammo");
    label = &o.AddComponent<Text>();
    label->text = "placeholder";
    o.AddComponent<AmmoCanvasController>().text = label;
  }
  hud.Step();
  AmmoCanvasController* counter = AmmoCanvasController::instance.Get();
  ASSERT_TRUE(counter);
  EXPECT_EQ(label->text, "placeholder") << "nothing is shown before the first count";

  struct Case {
    int count;
    const char* shown;
  } cases[] = {{12, "12"}, {0, "0"}, {7, "7"}, {100, "100"}};
  for (const Case& c : cases) {
    counter->UpdateCounter(c.count);
    EXPECT_EQ(label->text, c.shown);
  }
}

}  // namespace
}  // namespace sky::test
