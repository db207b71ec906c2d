// What the GUI pass draws from the retained UI: panel alphas multiply down the tree, and world
// labels follow the camera view.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "engine/camera/cameras.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_paint.h"
#include "engine/ui/world_depth.h"
#include "engine/ui/world_text.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

TEST(PanelAlpha, NestedPanelsMultiplyIntoTheColourOfWhatTheyHold) {
  struct Case {
    float outer, inner, colour;
    int drawnAlpha;  // 0..255
  } cases[] = {
      {1, 1, 1, 255}, {0.5f, 0.5f, 1, 64}, {0.5f, 1, 0.5f, 64}, {0, 1, 1, 0}, {1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner << " x " << c.colour);
    UiTestWorld ui;
    SceneObject& canvas = ui.MakeCanvas();
    SceneObject& outer = ui.world.Scene().CreateObject("Outer", &canvas);
    outer.AddComponent<PanelGroup>().alpha = c.outer;
    SceneObject& inner = UiTestWorld::Box(outer, "Inner", {360, 640}, {300, 300});
    inner.AddComponent<PanelGroup>().alpha = c.inner;
    inner.AddComponent<Image>().color = Color{1, 1, 1, c.colour};
    ui.Step();
    EXPECT_EQ(ui.MaxDrawnAlpha(), c.drawnAlpha);
  }
}

TEST(TextLabel, DisabledOrEmptyTextDrawsNothing) {
  UiTestWorld ui;
  SceneObject& canvas = ui.MakeCanvas();
  auto& text = UiTestWorld::Box(canvas, "Label", {360, 100}, {400, 80}).AddComponent<Text>();
  text.text = "Level 5\nready";
  ui.Step();
  EXPECT_GT(ui.DrawnVertices(), 0);
  text.SetEnabled(false);
  ui.Step();
  EXPECT_EQ(ui.DrawnVertices(), 0);
  text.SetEnabled(true);
  text.text.clear();
  ui.Step();
  EXPECT_EQ(ui.DrawnVertices(), 0);
}

// A world label `ahead` units straight in front of the camera.
WorldText& LabelAhead(UiTestWorld& ui, float ahead, const char* text, Color color = {1, 1, 1, 1}) {
  const CameraView view = ui.world.Cameras().View();
  SceneObject& o = ui.world.Scene().CreateObject("Count");
  o.SetPosition(view.position + view.rotation * Vec3(0, 0, ahead));
  auto& label = o.AddComponent<WorldText>();
  label.text = text;
  label.color = color;
  return label;
}

TEST(UiWorldText, ShownInFrontOfTheCameraAndHiddenBehindIt) {
  struct Case {
    float ahead;  // world units along the view direction
    bool drawn;
  } cases[] = {{10, true}, {-10, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead);
    UiTestWorld ui;
    ui.Step();
    LabelAhead(ui, c.ahead, "12");
    ui.Step();
    EXPECT_EQ(ui.DrawnVertices() > 0, c.drawn);
  }
}

TEST(UiWorldText, ProjectsToTheScreenAndShrinksWithDistance) {
  UiTestWorld ui;
  ui.Step();
  const CameraView view = ui.world.Cameras().View();
  const Vec3 right = view.rotation * kRight, up = view.rotation * kUp;
  const Vec3 ahead = view.rotation * kForward;
  Vec2 centre, upperRight;
  float near = 0, far = 0;
  ASSERT_TRUE(ui.world.Ui().WorldToScreen(view.position + ahead * 10.0f, centre, near));
  ASSERT_TRUE(
      ui.world.Ui().WorldToScreen(view.position + ahead * 20.0f + right + up, upperRight, far));
  EXPECT_NEAR(centre.x, 360, 1e-3);
  EXPECT_NEAR(centre.y, 640, 1e-3);
  EXPECT_GT(upperRight.x, 360);  // left-handed: +x is to the right
  EXPECT_LT(upperRight.y, 640);  // screen y grows downwards
  EXPECT_NEAR(near, 2 * far, 1e-3);
}

// Each depth-tested label is drawn at the depth-buffer value of its own distance, so the GL back
// end can hide it behind the scene; untested labels and the screen UI drawn after the labels are
// never tested.
TEST(UiWorldText, DepthTestedLabelsCarryTheirOwnDepthAndNothingElseIsTested) {
  UiTestWorld ui;
  ui.Step();
  const CameraView view = ui.world.Cameras().View();
  struct Label {
    float ahead;
    bool depthTest;
    Color color;
  } labels[] = {{10, true, {1, 0, 0, 1}}, {40, true, {0, 1, 0, 1}}, {20, false, {0, 0, 1, 1}}};
  for (const Label& l : labels) LabelAhead(ui, l.ahead, "7", l.color).depthTest = l.depthTest;
  SceneObject& canvas = ui.MakeCanvas();
  UiTestWorld::Box(canvas, "Bar", {360, 100}, {300, 40}).AddComponent<Image>().color = {1, 1, 0, 1};
  ui.Step();

  // The depth each colour was drawn under; none when not tested.
  std::map<uint32_t, std::optional<float>> drawnAt;
  ImGui::SetCurrentContext(ui.world.Ui().Context());
  const ImDrawList& list = *ImGui::GetBackgroundDrawList();
  std::optional<float> depth;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) {
      if (WorldDepth::IsEnd(cmd)) {
        depth.reset();
      } else {
        depth = WorldDepth::DepthOf(cmd);
        ASSERT_TRUE(depth);
      }
      continue;
    }
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const ImDrawVert& v = list.VtxBuffer[static_cast<int>(
          cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)])];
      drawnAt.emplace(v.col, depth);
    }
  }
  EXPECT_FALSE(depth) << "the list ends with the test off";
  auto at = [&](Color c) -> std::optional<float> {
    auto it = drawnAt.find(UiPaint::Pack(c));
    if (it == drawnAt.end()) ADD_FAILURE() << "colour not drawn";
    return it == drawnAt.end() ? std::nullopt : it->second;
  };
  const std::optional<float> nearDepth = at(labels[0].color), farDepth = at(labels[1].color);
  ASSERT_TRUE(nearDepth && farDepth);
  EXPECT_NEAR(*nearDepth, view.DepthBufferValue(10), 1e-6);
  EXPECT_NEAR(*farDepth, view.DepthBufferValue(40), 1e-6);
  EXPECT_LT(*nearDepth, *farDepth);
  EXPECT_GT(*nearDepth, 0);
  EXPECT_FALSE(at(labels[2].color)) << "a label told not to test";
  EXPECT_FALSE(at({1, 1, 0, 1})) << "the screen canvas";
}

// Two counters, each a label with its badge just behind it, nearly at the same distance: the
// farther one is drawn whole (badge, then number) before the nearer one, so the nearer badge
// covers the farther number instead of both numbers showing over both badges.
TEST(UiWorldText, ALabelAndItsBadgeAreDrawnTogetherFarCounterFirst) {
  UiTestWorld ui;
  ui.Step();
  struct Counter {
    float ahead;
    Color text, badge;
  } const counters[] = {{10, {1, 0, 0, 1}, {0, 0, 1, 1}}, {10.1f, {0, 1, 0, 1}, {1, 1, 0, 1}}};
  for (const Counter& c : counters) {
    SceneObject& label = LabelAhead(ui, c.ahead, "6", c.text).Object();
    SceneObject& board = ui.world.Scene().CreateObject("Badge", &label);
    board.SetLocalPosition({0, 0, 0.3f});  // behind its number
    auto& canvas = board.AddComponent<Canvas>();
    canvas.worldSpace = true;
    canvas.referenceResolution = {100, 60};
    UiTestWorld::Box(board, "Back", {50, 30}, {100, 60}).AddComponent<Image>().color = c.badge;
  }
  ui.Step();

  // The order in which the colours first appear in what was drawn.
  std::vector<uint32_t> order;
  ImGui::SetCurrentContext(ui.world.Ui().Context());
  const ImDrawList& list = *ImGui::GetBackgroundDrawList();
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) continue;
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const uint32_t col =
          list.VtxBuffer[static_cast<int>(cmd.VtxOffset +
                                          list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)])]
              .col;
      if (std::find(order.begin(), order.end(), col) == order.end()) order.push_back(col);
    }
  }
  const std::vector<uint32_t> expected = {
      UiPaint::Pack(counters[1].badge), UiPaint::Pack(counters[1].text),
      UiPaint::Pack(counters[0].badge), UiPaint::Pack(counters[0].text)};
  EXPECT_EQ(order, expected);
}

// Sound data can still lay out absurd boxes at run time: scales multiplied down a chain, a
// canvas shrunk by code. The GUI pass draws what it can of them and never hands ImGui a box it
// cannot take.
TEST(UiPainter, AbsurdBoxesFromScaleChainsDrawWithoutFailing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float chainScale;  // the local scale of each of five nested boxes
    Vec2 referenceResolution;
    bool drawn;
  } cases[] = {
      {"scales multiplied to 1e20", 1e4f, {720, 1280}, true},
      {"canvas a trillionth of a pixel", 1, {1e-30f, 1e-30f}, true},
      {"scale that is not a number", nan, {720, 1280}, false},
  };
  const Sprite sprites[] = {Sprite::Rounded, Sprite::Bar, Sprite::Circle, Sprite::Ring,
                            Sprite::Heart};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiTestWorld ui;
    SceneObject& canvas = ui.MakeCanvas();
    canvas.GetComponent<Canvas>()->referenceResolution = c.referenceResolution;
    SceneObject* parent = &canvas;
    for (const Sprite& sprite : sprites) {
      parent = &UiTestWorld::Box(*parent, sprite.name.c_str(), {50, 50}, {100, 100});
      parent->SetLocalScale(Vec3(c.chainScale));
      parent->AddComponent<Image>().sprite = sprite;
      parent->AddComponent<Text>().text = "Go";
    }
    ui.Step();
    EXPECT_EQ(ui.DrawnVertices() > 0, c.drawn);
  }
}

}  // namespace
}  // namespace sky::test
