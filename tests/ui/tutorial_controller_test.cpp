// The tutorial hint: invisible until 2.5 s after the level starts, then gone for good after the
// first frame in which the pointer is down, its object destroyed shortly after.
#include "ui/tutorial_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "hud_test_world.h"
#include "platform/ui/panel_group.h"

namespace sky::test {
namespace {

// Runs the hint in a headless world and watches it in two ways: the panel's alpha tells whether it
// shows, a Ref to its object whether it still exists. The delay counts from StartGame, so the
// tests start the level themselves and then step up to and past the moment the hint is due, with
// the pointer up or down.
class TutorialControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(hud.world.Scene());
    SceneObject& o = hud.Widget("Tutorial");
    panel = &o.AddComponent<PanelGroup>();
    // Starts out visible, so the 0 seen after creation has to come from the controller.
    panel->alpha = 0.8f;
    o.AddComponent<TutorialController>();
    hint = Ref<SceneObject>(&o);
  }

  HudTestWorld hud;
  PanelGroup* panel = nullptr;
  Ref<SceneObject> hint;
};

TEST_F(TutorialControllerTest, ShowsAfterTheLevelStartsAndAHeldPointerRemovesIt) {
  EXPECT_FLOAT_EQ(panel->alpha, 0) << "invisible from creation";
  hud.StepSeconds(3);
  EXPECT_FLOAT_EQ(panel->alpha, 0) << "waits for the level to start";

  hud.game->StartGame();
  // 147 frames, then 6 more, to land on either side of the 150 that 2.5 s takes.
  hud.StepSeconds(2.45f);
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  hud.StepSeconds(0.1f);
  EXPECT_FLOAT_EQ(panel->alpha, 1);

  hud.StepSeconds(1);
  EXPECT_FLOAT_EQ(panel->alpha, 1) << "stays until the pointer goes down";
  hud.Press({360, 640});
  EXPECT_FLOAT_EQ(panel->alpha, 0);
  hud.StepSeconds(0.15f);
  EXPECT_TRUE(hint) << "removed 0.2 s later";
  hud.StepSeconds(0.1f);
  EXPECT_FALSE(hint);
}

// One world per case, and no other: the game manager is a scene singleton.
TEST(TutorialControllerCases, AnyFrameWithThePointerDownHidesTheShownHint) {
  const PointerEvent down{PointerEventType::Down, {360, 900}};
  const PointerEvent up{PointerEventType::Up, {360, 900}};
  struct Case {
    const char* name;
    bool heldBeforeShow;
    std::vector<PointerEvent> frameAfterShow;
  } cases[] = {
      {"held since before the hint showed", true, {}},
      {"pressed in that frame", false, {down}},
      {"pressed and released in that frame", false, {down, up}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudTestWorld world;
    PanelGroup* group = nullptr;
    {
      Scene::CreationBatch batch(world.world.Scene());
      SceneObject& o = world.Widget("Tutorial");
      group = &o.AddComponent<PanelGroup>();
      o.AddComponent<TutorialController>();
    }
    world.Step();
    world.game->StartGame();
    if (c.heldBeforeShow) world.Step({down});
    while (group->alpha == 0 && world.world.Time().FrameCount() < 400) world.Step();
    // The loop above gives up at frame 400, so a hint that never shows fails here instead of
    // hanging the test.
    ASSERT_FLOAT_EQ(group->alpha, 1);
    world.Step(c.frameAfterShow);
    EXPECT_FLOAT_EQ(group->alpha, 0);
  }
}

TEST_F(TutorialControllerTest, APointerHeldBeforeTheHintShowsDoesNotRemoveItEarly) {
  hud.Step();
  hud.Press({360, 900});
  hud.game->StartGame();
  // The pointer is let go about 2 s in, before the hint is due at 2.5 s; by 3 s it has to be
  // showing.
  hud.StepSeconds(2);
  EXPECT_TRUE(hint);
  hud.Release({360, 900});
  hud.StepSeconds(1);
  EXPECT_FLOAT_EQ(panel->alpha, 1);
  EXPECT_TRUE(hint);
}

}  // namespace
}  // namespace sky::test
