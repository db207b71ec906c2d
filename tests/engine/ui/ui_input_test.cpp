// Taps on the screen UI: which panels let them through, when a button fires, and that a handler
// may tear the UI down under the tap.
#include <gtest/gtest.h>

#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

constexpr Vec2 kButtonAt{360, 640};
constexpr Vec2 kEmptyAt{100, 100};

// A button in the middle of the screen and a full-screen panel with an image above it.
struct CoveredButton {
  UiTestWorld ui;
  TapCounter& counter = ui.world.Scene().CreateObject("Handler").AddComponent<TapCounter>();
  SceneObject& canvas = ui.MakeCanvas();
  SceneObject& buttonObject = UiTestWorld::Box(canvas, "Start", kButtonAt, {200, 100});
  Button& button = buttonObject.AddComponent<Button>();
  SceneObject& cover = ui.world.Scene().CreateObject("Cover", &canvas);
  PanelGroup& panel = cover.AddComponent<PanelGroup>();

  CoveredButton() {
    button.onTap = {Ref<Component>(counter), "OnTap"};
    cover.AddComponent<Image>();
  }
};

TEST(UiInput, PanelsPassOrSwallowTapsByTheirInputFlagAlone) {
  struct Case {
    const char* what;
    bool coverActive;
    float alpha;
    bool takesInput;
    Vec2 at;
    int taps;
    bool overUi;
  } cases[] = {
      {"no cover: the button takes it", false, 1, true, kButtonAt, 1, true},
      {"invisible, no input: reaches the button", true, 0, false, kButtonAt, 1, true},
      {"invisible, no input: reaches the game", true, 0, false, kEmptyAt, 0, false},
      {"visible, no input: still passes", true, 1, false, kButtonAt, 1, true},
      {"visible and taking input: swallowed", true, 1, true, kButtonAt, 0, true},
      {"invisible but taking input: swallowed", true, 0, true, kEmptyAt, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoveredButton scene;
    scene.cover.SetActive(c.coverActive);
    scene.panel.alpha = c.alpha;
    scene.panel.takesInput = c.takesInput;
    scene.ui.Press(c.at);
    EXPECT_EQ(scene.ui.world.Ui().PointerOverUi(), c.overUi);
    EXPECT_EQ(scene.ui.world.Ui().PressStartedOnUi(), c.overUi);
    scene.ui.Release(c.at);
    EXPECT_EQ(scene.counter.taps, c.taps);
  }
}

TEST(ButtonTap, FiresOnceForAPressAndReleaseBothInside) {
  struct Case {
    const char* what;
    Vec2 down, up;
    bool sameFrame;
    int taps;
  } cases[] = {
      {"down and up inside", kButtonAt, kButtonAt + Vec2(50, 20), false, 1},
      {"down and up inside within one frame", kButtonAt, kButtonAt, true, 1},
      {"down inside, up outside", kButtonAt, kEmptyAt, false, 0},
      {"down outside, up inside", kEmptyAt, kButtonAt, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoveredButton scene;
    scene.cover.SetActive(false);
    if (c.sameFrame) {
      scene.ui.Step({{PointerEventType::Move, c.down},
                     {PointerEventType::Down, c.down},
                     {PointerEventType::Up, c.up}});
    } else {
      scene.ui.Press(c.down);
      scene.ui.Step({{PointerEventType::Move, (c.down + c.up) * 0.5f}});
      scene.ui.Release(c.up);
    }
    scene.ui.Step();
    EXPECT_EQ(scene.counter.taps, c.taps);
    EXPECT_FALSE(scene.ui.world.Ui().PressStartedOnUi());
  }
}

TEST(ButtonTap, IgnoresButtonsThatAreDisabledOrUnderAClosedPanel) {
  CoveredButton scene;
  scene.cover.SetActive(false);
  scene.button.SetEnabled(false);
  scene.ui.Tap(kButtonAt);
  EXPECT_EQ(scene.counter.taps, 0);

  scene.button.SetEnabled(true);
  auto& group = scene.buttonObject.AddComponent<PanelGroup>();
  group.takesInput = false;
  scene.ui.Tap(kButtonAt);
  EXPECT_EQ(scene.counter.taps, 0);
  EXPECT_FALSE(scene.ui.world.Ui().PointerOverUi());

  group.takesInput = true;
  scene.ui.Tap(kButtonAt);
  EXPECT_EQ(scene.counter.taps, 1);
}

// Tears down the UI it was tapped from.
class Teardown : public Component {
 public:
  Ref<SceneObject> canvas;
  int taps = 0;
  void OnTap() {
    ++taps;
    canvas->SetActive(false);
    Destroy(*canvas);
  }
  void Reflect(Fields& f) override { f.Method("OnTap", &Teardown::OnTap); }
};

TEST(ButtonTap, HandlerMayDeactivateAndDestroyTheUiItWasTappedFrom) {
  UiTestWorld ui;
  auto& handler = ui.world.Scene().CreateObject("Handler").AddComponent<Teardown>();
  SceneObject& canvas = ui.MakeCanvas();
  handler.canvas = canvas;
  SceneObject& b = UiTestWorld::Box(canvas, "Button", kButtonAt, {200, 100});
  b.AddComponent<Button>().onTap = {Ref<Component>(handler), "OnTap"};
  ui.Tap(kButtonAt);
  ui.Tap(kButtonAt);
  EXPECT_EQ(handler.taps, 1);
  EXPECT_EQ(ui.world.Scene().Find("Canvas"), nullptr);
  EXPECT_FALSE(ui.world.Ui().PointerOverUi());
}

TEST(ButtonTap, BindingToAMissingMethodLogsInsteadOfCalling) {
  CoveredButton scene;
  scene.cover.SetActive(false);
  scene.button.onTap.method = "OnTapp";
  CapturedLog log(scene.ui.world.Log());
  scene.ui.Tap(kButtonAt);
  EXPECT_EQ(scene.counter.taps, 0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("\"OnTapp\""), std::string::npos) << log.lines[0].text;
}

}  // namespace
}  // namespace sky::test
