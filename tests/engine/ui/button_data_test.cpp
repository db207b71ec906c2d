// Buttons bound in scene data: a binding the target cannot answer is a load problem with its
// file and JSON pointer; a sound one taps through to the named method.
#include <gtest/gtest.h>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/ui/button.h"
#include "support/data_test_types.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

SKY_REGISTER_COMPONENT(TapCounter);

std::string MenuScene(const std::string& onTap) {
  return R"({"objects": [
    {"name": "Handler", "components": [{"type": "TapCounter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Start", "components": [
        {"type": "RectTransform", "size": [200, 100]},
        {"type": "Image", "sprite": "Rounded", "color": "#3366CC"},
        {"type": "Button", "onTap": )" +
         onTap + R"(}]}]}]})";
}

TEST(ButtonData, BadBindingsAreProblemsAtTheirPointer) {
  const std::string at = "scenes/Menu.json:/objects/1/children/0/components/2/onTap";
  struct Case {
    const char* onTap;
    std::string where;
    const char* says;
  } cases[] = {
      {R"({"target": "Handler", "method": "OnTapp"})", at + "/target", "\"OnTapp\" method"},
      {R"({"target": "Nobody", "method": "OnTap"})", at + "/target", "Nobody"},
      {R"({"target": "Handler"})", at, "missing \"method\""},
      {R"({"target": "Handler", "method": "OnTap", "when": 1})", at + "/when", "unknown key"},
      {R"("Handler")", at, "expected {"},
      {R"({"target": 3, "method": "OnTap"})", at + "/target", "expected the path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onTap);
    TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["Menu"]})");
    dir.Write("scenes/Menu.json", MenuScene(c.onTap));
    const std::vector<Problem> problems = CheckData(dir.Path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file + ":" + problems[0].pointer, c.where);
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].message;
  }
}

TEST(ButtonData, LoadedBindingCallsTheNamedMethod) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["Menu"]})");
  dir.Write("scenes/Menu.json", MenuScene(R"({"target": "Handler", "method": "OnTap"})"));
  EXPECT_TRUE(CheckData(dir.Path()).empty());

  UiTestWorld ui;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(test::EnterFirstScene(ui.world, dir.Path(), assets));
  ui.Step();
  Rect box;
  ASSERT_TRUE(ui.world.Ui().ScreenRect(*ui.world.Scene().Find("Canvas/Start"), box));
  EXPECT_EQ(box.min, Vec2(260, 590));
  EXPECT_EQ(box.max, Vec2(460, 690));
  ui.Tap(box.Center());
  EXPECT_EQ(ui.world.Scene().Find("Handler")->GetComponent<TapCounter>()->taps, 1);
}

}  // namespace
}  // namespace sky::test
