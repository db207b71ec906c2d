// Every screen canvas of the shipped scenes, laid out at phone, tablet and desktop sizes in both
// orientations: no text or button may leave the screen (or the safe area, for UI laid out in it)
// nor overlap another one that can show at the same time.
//
// Which two elements can show at the same time:
// - of sibling objects that each carry a PanelGroup, one shows at a time (the stage's panels
//   cross-fade), so what lies in one is never checked against what lies in another;
// - an element and one inside it are meant to stack (a label on its own button or plate);
// - a button covering the whole screen is a tap-anywhere layer under the rest, not an element;
// - two texts of the same words at the same place are one label drawn twice (a drop shadow).
// Everything else counts as shown together, whatever the game's state: hidden widgets, inactive
// objects and transparent panels are laid out where they would show, at the scale their data gives.
// A text is measured by its lines in the font it is drawn in, and must also stay inside its own
// box (the plate or button it sits on). World canvases (health bars, counters) follow figures in
// the world and are not laid out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_atlas.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

struct ScreenCase {
  const char* name;
  int width, height;
  float pixelsPerDp;  // 0: a desktop window, where dp is the canvas unit
  ScreenInsets insets;
};

// The sizes, with the pixel density of a typical device of that size and, for the phones, the
// notch and home-bar insets a browser reports there (CSS pixels times the density).
const ScreenCase kScreens[] = {
    {"720x1280 phone", 720, 1280, 2, {}},
    {"720x1280 desktop", 720, 1280, 0, {}},
    {"1170x2532 phone", 1170, 2532, 3, {}},
    {"1170x2532 phone with notch", 1170, 2532, 3, {141, 0, 102, 0}},
    {"1536x2048 tablet", 1536, 2048, 2, {}},
    {"1280x720 desktop", 1280, 720, 0, {}},
    {"1280x720 browser", 1280, 720, 1, {}},
    {"2532x1170 phone with notch", 2532, 1170, 3, {0, 141, 63, 141}},
    {"2048x1536 tablet", 2048, 1536, 2, {}},
};

// Labels the game fills in, at the widest they get in play; paths below the canvas.
struct WidestText {
  const char* path;
  const char* text;
};
const WidestText kWidestTexts[] = {
    {"MainMenu/LevelBadge/LevelText", "Level 10000"},
    {"Game/AmmoCounter/Count", "99"},
};

struct Element {
  const SceneObject* object;
  const Text* text;  // null for a button
  bool inSafeArea;
};

std::string Box(const Rect& r) {
  char box[96];
  std::snprintf(box, sizeof(box), " [%.0f,%.0f - %.0f,%.0f]", r.min.x, r.min.y, r.max.x, r.max.y);
  return box;
}

std::string Describe(const Element& e, const Rect& r) {
  return "\"" + e.object->Path() + "\" " + (e.text ? "text" : "button") + Box(r);
}

bool Inside(const Rect& inner, const Rect& outer) {
  constexpr float kSlack = 1;
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

// A label and its drop shadow: the same words, a few pixels apart.
bool OneLabelTwice(const Text& a, const Rect& ra, const Text& b, const Rect& rb) {
  const Vec2 apart = glm::abs(ra.Center() - rb.Center());
  const float near = 0.25f * std::min(ra.Size().y, rb.Size().y);
  return a.text == b.text && apart.x <= near && apart.y <= near;
}

bool IsAncestor(const SceneObject* above, const SceneObject* below) {
  for (const SceneObject* o = below->Parent(); o; o = o->Parent())
    if (o == above) return true;
  return false;
}

// Whether `a` and `b` lie in two different panels of one set of sibling panels.
bool InRivalPanels(const SceneObject* a, const SceneObject* b) {
  for (const SceneObject* pa = a; pa; pa = pa->Parent())
    for (const SceneObject* pb = b; pb; pb = pb->Parent())
      if (pa != pb && pa->Parent() && pa->Parent() == pb->Parent() &&
          pa->GetComponent<PanelGroup>() && pb->GetComponent<PanelGroup>())
        return true;
  return false;
}

void Collect(const SceneObject& o, bool inSafeArea, std::vector<Element>& out) {
  inSafeArea = inSafeArea || o.GetComponent<SafeArea>();
  if (const Text* text = o.GetComponent<Text>()) out.push_back({&o, text, inSafeArea});
  if (o.GetComponent<Button>()) out.push_back({&o, nullptr, inSafeArea});
  for (const SceneObject* child : o.Children()) Collect(*child, inSafeArea, out);
}

class ScreenLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Problem> problems;
    assets_ = LoadGameData(ui_.world, kData, problems);
    ASSERT_TRUE(assets_);
    ASSERT_TRUE(problems.empty()) << problems.front().message;
    ui_.world.Scenes().SetSource(assets_.get());
  }

  // Enters a scene of the build and runs its first frame, which fills in its panels.
  bool Enter(int buildIndex) {
    if (!ui_.world.Scenes().LoadNow(buildIndex)) return false;
    ui_.Step();
    for (const Canvas* canvas : ScreenCanvases())
      for (const WidestText& w : kWidestTexts)
        if (SceneObject* o = canvas->Object().Find(w.path))
          if (Text* text = o->GetComponent<Text>()) text->text = w.text;
    return true;
  }

  // Later steps would reset the screen; the layout reads it as set here.
  void Show(const ScreenCase& screen) {
    Input& input = ui_.world.Input();
    input.SetScreenSize({screen.width, screen.height});
    input.SetPixelsPerDp(screen.pixelsPerDp);
    input.SetSafeInsets(screen.insets);
  }

  // The outermost live screen canvases, wherever they sit in the scene (not the templates' own).
  std::vector<const Canvas*> ScreenCanvases() const {
    std::vector<const Canvas*> canvases;
    for (const SceneObject* root : ui_.world.Scene().Roots())
      if (!root->IsPrototype()) FindCanvases(*root, canvases);
    return canvases;
  }
  static void FindCanvases(const SceneObject& o, std::vector<const Canvas*>& out) {
    if (const Canvas* c = o.GetComponent<Canvas>()) {
      if (!c->worldSpace && c->IsLive()) out.push_back(c);
      return;
    }
    for (const SceneObject* child : o.Children()) FindCanvases(*child, out);
  }

  UiTestWorld ui_;
  std::unique_ptr<Assets> assets_;
};

TEST_F(ScreenLayoutTest, NoTextOrButtonLeavesTheScreenOrOverlapsAnother) {
  ASSERT_FALSE(FontAtlas::UsingFallback()) << "texts are measured in the Roboto fonts";
  const int scenes = ui_.world.Scenes().SceneCount();
  ASSERT_GT(scenes, 1);
  int checked = 0;
  for (int index = 0; index < scenes; ++index) {
    ASSERT_TRUE(Enter(index)) << "scene " << index;
    const std::string sceneName(ui_.world.Scenes().ActiveSceneName());
    const std::vector<const Canvas*> canvases = ScreenCanvases();
    ASSERT_FALSE(canvases.empty()) << sceneName << " has no screen canvas";
    std::vector<Element> elements;
    for (const Canvas* canvas : canvases) Collect(canvas->Object(), false, elements);

    for (const ScreenCase& screen : kScreens) {
      SCOPED_TRACE(sceneName + " at " + screen.name);
      Show(screen);
      const Rect whole{{0, 0}, Vec2(screen.width, screen.height)};
      const Rect safe{{screen.insets.left, screen.insets.top},
                      {screen.width - screen.insets.right, screen.height - screen.insets.bottom}};

      std::vector<Element> shown;
      std::vector<Rect> boxes;
      for (const Element& e : elements) {
        Rect box;
        ASSERT_TRUE(ui_.world.Ui().ShownRect(*e.object, box)) << e.object->Path();
        if (!e.text && Inside(whole, box)) continue;  // a tap-anywhere layer
        Rect drawn = box;
        if (e.text) {
          ASSERT_TRUE(ui_.world.Ui().TextBounds(*e.text, drawn));
          EXPECT_TRUE(Inside(drawn, box)) << "at " << screen.name << ": " << Describe(e, drawn)
                                          << " spills out of its own box" << Box(box);
        }
        EXPECT_TRUE(Inside(drawn, e.inSafeArea ? safe : whole))
            << "at " << screen.name << ": " << Describe(e, drawn) << " leaves the "
            << (e.inSafeArea ? "safe area" : "screen");
        shown.push_back(e);
        boxes.push_back(drawn);
      }
      for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const Element& a = shown[i];
          const Element& b = shown[j];
          if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
          if (InRivalPanels(a.object, b.object)) continue;
          if (a.text && b.text && OneLabelTwice(*a.text, boxes[i], *b.text, boxes[j])) continue;
          EXPECT_FALSE(boxes[i].Overlaps(boxes[j]))
              << "at " << screen.name << ": " << Describe(a, boxes[i]) << " overlaps "
              << Describe(b, boxes[j]);
        }
      }
      checked += static_cast<int>(shown.size());
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(ScreenLayoutTest, MuteButtonsAreAtLeastAFingerWide) {
  constexpr float kMinDp = 48;
  ASSERT_TRUE(Enter(1));
  std::vector<const SceneObject*> mutes;
  for (const Canvas* canvas : ScreenCanvases()) {
    std::vector<Element> elements;
    Collect(canvas->Object(), false, elements);
    for (const Element& e : elements)
      if (!e.text && e.object->Name() == "MuteButton") mutes.push_back(e.object);
  }
  ASSERT_EQ(mutes.size(), 2u) << "one on the menu, one on the game panel";
  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    Show(screen);
    const Canvas& canvas = *ScreenCanvases().front();
    const Vec2 safe(screen.width - screen.insets.left - screen.insets.right,
                    screen.height - screen.insets.top - screen.insets.bottom);
    const float pixelsPerDp = screen.pixelsPerDp > 0 ? screen.pixelsPerDp : canvas.ScaleFor(safe);
    for (const SceneObject* mute : mutes) {
      Rect box;
      ASSERT_TRUE(ui_.world.Ui().ShownRect(*mute, box));
      EXPECT_GE(std::min(box.Size().x, box.Size().y) / pixelsPerDp, kMinDp - 0.01f) << mute->Path();
    }
  }
}

}  // namespace
}  // namespace sky::test
