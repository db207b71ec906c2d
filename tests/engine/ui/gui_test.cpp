// The immediate-mode pass in headless runs: scripted pointer input clicks GUI buttons, GUI areas
// count as UI for the game, and a component that leaves ImGui unbalanced does not stop the game.
#include "engine/ui/gui.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/services/log.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

class Overlay : public Component {
 public:
  int styled = 0, raw = 0;
  bool leaveOpen = false;

  void OnGui() override {
    GuiStyle style;
    style.fontSize = 32;
    Gui& gui = Ui().Gui();
    gui.BeginArea(Rect{{100, 100}, {400, 400}}, style);
    gui.Label("Go To: 3", style, 60);
    gui.BeginHorizontal(2);
    if (gui.Button("+", style, 80)) ++styled;
    if (gui.Button("-", style, 80)) styled += 100;
    gui.EndHorizontal();
    if (!leaveOpen) gui.EndArea();

    ImGui::SetNextWindowPos(ImVec2(100, 800));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("raw", nullptr, ImGuiWindowFlags_NoDecoration);
    if (ImGui::Button("Close", ImVec2(200, 100))) ++raw;
    if (!leaveOpen) ImGui::End();
  }
};

struct OverlayWorld {
  UiTestWorld ui;
  Overlay& overlay = ui.world.Scene().CreateObject("Overlay").AddComponent<Overlay>();
};

TEST(GuiPass, ScriptedTapsClickButtonsOfBothKinds) {
  struct Case {
    const char* what;
    Vec2 at;
    int styled, raw;
  } cases[] = {
      {"left of the row", {150, 210}, 1, 0},
      {"right of the row", {350, 210}, 100, 0},
      {"the label", {250, 140}, 0, 0},
      {"ImGui's own button", {180, 850}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayWorld scene;
    scene.ui.Step();  // the areas exist from here on
    scene.ui.Step({{PointerEventType::Move, c.at}});
    EXPECT_TRUE(scene.ui.world.Ui().PointerOverUi());
    scene.ui.Tap(c.at);
    scene.ui.Step();
    EXPECT_EQ(scene.overlay.styled, c.styled);
    EXPECT_EQ(scene.overlay.raw, c.raw);
  }
}

TEST(GuiPass, PointerOutsideEveryAreaIsTheGames) {
  OverlayWorld scene;
  scene.ui.Step();
  scene.ui.Press({600, 600});
  EXPECT_FALSE(scene.ui.world.Ui().PointerOverUi());
  EXPECT_FALSE(scene.ui.world.Ui().PressStartedOnUi());
}

TEST(GuiPass, UnclosedAreasAreClosedWithALogLineAndTheGameGoesOn) {
  OverlayWorld scene;
  scene.overlay.leaveOpen = true;
  CapturedLog log(scene.ui.world.Log());
  for (int i = 0; i < 3; ++i) scene.ui.Step();
  EXPECT_GE(log.Count(LogLevel::Error, "GUI pass"), 3);
  scene.overlay.leaveOpen = false;
  scene.ui.Tap({150, 210});
  scene.ui.Step();
  EXPECT_EQ(scene.overlay.styled, 1);
}

// A narrow column with texts wider than it, at a font sized for a tall screen.
class NarrowColumn : public Component {
 public:
  static constexpr Rect kArea{{100, 100}, {300, 700}};
  void OnGui() override {
    GuiStyle style;
    style.fontSize = 44;
    Gui& gui = Ui().Gui();
    gui.BeginArea(kArea, style);
    gui.Label("Avg. Frame Time (ms): 16.667", style);
    gui.Label("two\nlines, the second the longer", style, 120);
    gui.Button("Go To Stage", style, 100);
    gui.BeginHorizontal(2);
    gui.Button("+", style, 100);
    gui.Button("Plenty", style, 100);
    gui.EndHorizontal();
    gui.EndArea();
  }
};

TEST(GuiPass, TextsWiderThanTheirWidgetShrinkToShowWhole) {
  UiTestWorld ui;
  ui.world.Scene().CreateObject("Column").AddComponent<NarrowColumn>();
  ui.Step();
  ImGui::SetCurrentContext(ui.world.Ui().Context());
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_TRUE(data && data->TotalVtxCount > 0);
  float left = 1e9f, right = -1e9f;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
      left = std::min(left, v.pos.x);
      right = std::max(right, v.pos.x);
    }
  EXPECT_GE(left, NarrowColumn::kArea.min.x);
  EXPECT_LE(right, NarrowColumn::kArea.max.x);
}

TEST(GuiPass, WidgetCallsOutsideThePassDoNothing) {
  UiTestWorld ui;
  GuiStyle style;
  Gui& gui = ui.world.Ui().Gui();
  gui.BeginArea(Rect{{0, 0}, {100, 100}}, style);
  EXPECT_FALSE(gui.Button("x", style));
  gui.EndArea();
  ui.Step();
  EXPECT_EQ(ui.DrawnVertices(), 0);
}

}  // namespace
}  // namespace sky::test
