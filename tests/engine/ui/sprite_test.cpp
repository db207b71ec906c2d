// Sprites by name: the library holds the built-in shapes and pictures registered in code, data
// names them (a wrong name is a load problem), and images and GUI areas paint them tinted.
#include "engine/ui/sprite.h"

#include <gtest/gtest.h>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_library.h"
#include "engine/ui/ui_paint.h"
#include "support/data_test_types.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

constexpr Color kTeal{0, 0.5f, 0.5f, 1}, kOrange{1, 0.5f, 0, 1};

SpriteArt TwoTone() {
  SpriteArt art;
  art.Rect({0, 0}, {1, 0.5f}, kTeal);
  art.Circle({0.5f, 0.75f}, 0.25f, kOrange);
  return art;
}
const bool twoToneRegistered = SpriteLibrary::Register("TestTwoTone", &TwoTone);

SpritePixels Checker() {
  SpritePixels p(2, 2, kTeal);
  p.Set(1, 0, kOrange);
  p.Set(0, 1, kOrange);
  p.Set(5, 5, kOrange);  // outside: ignored
  return p;
}
const bool checkerRegistered = SpriteLibrary::Register("TestChecker", &Checker);

// A GUI area whose background is a sprite, as the debug overlay's panels are.
class Panel : public Component {
 public:
  GuiStyle style;
  void Reflect(Fields& f) override { f("style", style); }
  void OnGui() override {
    Ui().Gui().BeginArea(Rect{{100, 100}, {500, 500}}, style);
    Ui().Gui().EndArea();
  }
};
SKY_REGISTER_COMPONENT(Panel);

TEST(SpriteLibrary, HoldsBuiltInShapesAndRegisteredPicturesUnderOneNameEach) {
  ASSERT_TRUE(twoToneRegistered);
  EXPECT_TRUE(SpriteLibrary::Has("Rect"));
  EXPECT_TRUE(SpriteLibrary::Has("TestTwoTone"));
  EXPECT_FALSE(SpriteLibrary::Has("testtwotone"));
  EXPECT_EQ(SpriteLibrary::BuiltIn("Heart"), BuiltInSprite::Heart);
  EXPECT_EQ(SpriteLibrary::Art("Heart"), nullptr) << "drawn by the painter, not a picture";
  const SpriteArt* art = SpriteLibrary::Art("TestTwoTone");
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->Shapes().size(), 2u);
  EXPECT_EQ(SpriteLibrary::Art("TestTwoTone"), art) << "built once";
  // A taken name keeps what it named.
  EXPECT_FALSE(SpriteLibrary::Register("Rect", &TwoTone));
  EXPECT_FALSE(SpriteLibrary::Register("TestTwoTone", [] { return SpriteArt(); }));
  EXPECT_FALSE(SpriteLibrary::Register("", &TwoTone));
  EXPECT_EQ(SpriteLibrary::Art("TestTwoTone")->Shapes().size(), 2u);

  // Pixel pictures share the names; they have no texture until a GUI back end uploads them.
  ASSERT_TRUE(checkerRegistered);
  EXPECT_TRUE(SpriteLibrary::Has("TestChecker"));
  EXPECT_FALSE(SpriteLibrary::Register("TestChecker", &TwoTone));
  EXPECT_EQ(SpriteLibrary::Art("TestChecker"), nullptr);
  const SpritePixels* pixels = SpriteLibrary::Pixels("TestChecker");
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(pixels->IsSound());
  EXPECT_EQ(pixels->pixels, (std::vector<Color>{kTeal, kOrange, kOrange, kTeal}));
  EXPECT_EQ(SpriteLibrary::Pixels("TestTwoTone"), nullptr);
  EXPECT_EQ(SpriteLibrary::Texture("TestChecker"), 0u);
}

TEST(SpritePixels, PictureWhoseSizeAndPixelsDisagreeIsNotSound) {
  SpritePixels p(3, 2);
  EXPECT_TRUE(p.IsSound());
  p.pixels.pop_back();
  EXPECT_FALSE(p.IsSound());
  EXPECT_FALSE(SpritePixels(0, 4).IsSound());
  EXPECT_FALSE(SpritePixels(-2, -3).IsSound());
  EXPECT_TRUE(SpritePixels(-2, -3).pixels.empty());
}

TEST(SpriteImage, PictureIsDrawnInItsOwnColoursTimesTheTint) {
  struct Case {
    Color tint;
    std::vector<Color> expected;
  } cases[] = {
      {{1, 1, 1, 1}, {kTeal, kOrange}},
      {{1, 0, 0, 0.5f}, {{0, 0, 0, 0.5f}, {1, 0, 0, 0.5f}}},
  };
  for (const Case& c : cases) {
    UiTestWorld ui;
    SceneObject& canvas = ui.MakeCanvas();
    auto& image = UiTestWorld::Box(canvas, "Icon", {360, 640}, {200, 200}).AddComponent<Image>();
    image.sprite = Sprite{"TestTwoTone"};
    image.color = c.tint;
    ui.Step();
    const std::set<uint32_t> drawn = ui.DrawnColors();
    for (const Color& e : c.expected)
      EXPECT_TRUE(drawn.count(UiPaint::Pack(e))) << e.r << " " << e.g << " " << e.b << " " << e.a;
  }
}

TEST(SpriteData, NamesAreCheckedWhereverASpriteIsAField) {
  struct Case {
    const char* components;
    std::string problemAt;  // empty: loads
  } cases[] = {
      {R"({"type": "RectTransform"}, {"type": "Image", "sprite": "TestTwoTone"})", ""},
      {R"({"type": "RectTransform"}, {"type": "Image", "sprite": "Rounded"})", ""},
      {R"({"type": "RectTransform"}, {"type": "Image", "sprite": "TwoTone"})",
       "/objects/0/children/0/components/1/sprite"},
      {R"({"type": "RectTransform"}, {"type": "Image", "sprite": null})",
       "/objects/0/children/0/components/1/sprite"},
      {R"({"type": "Panel", "style": {"backgroundSprite": "TestTwoTone"}})", ""},
      {R"({"type": "Panel", "style": {"backgroundSprite": "TestChecker"}})", ""},
      {R"({"type": "Panel", "style": {"backgroundSprite": "Nope"}})",
       "/objects/0/children/0/components/0/style/backgroundSprite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json",
              std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
                  "children": [{"name": "Icon", "components": [)") +
                  c.components + "]}]}]}");
    const std::vector<Problem> problems = CheckData(dir.Path());
    if (c.problemAt.empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front().ToString();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pointer, c.problemAt);
    EXPECT_NE(problems[0].message.find("sprite"), std::string::npos) << problems[0].message;
  }
}

TEST(GuiStyleBackground, AreaIsBackedByTheStylesSpriteTintedByItsBackgroundColour) {
  struct Case {
    Color background;
    bool drawn;
  } cases[] = {{{1, 1, 1, 1}, true}, {{1, 1, 1, 0}, false}};
  for (const Case& c : cases) {
    UiTestWorld ui;
    auto& panel = ui.world.Scene().CreateObject("Overlay").AddComponent<Panel>();
    panel.style.backgroundSprite = Sprite{"TestTwoTone"};
    panel.style.background = c.background;
    ui.Step();
    const std::set<uint32_t> drawn = ui.DrawnColors();
    EXPECT_EQ(drawn.count(UiPaint::Pack(kTeal)) > 0, c.drawn);
    EXPECT_EQ(drawn.count(UiPaint::Pack(kOrange)) > 0, c.drawn);
  }
}

}  // namespace
}  // namespace sky::test
