// Outline layers from layers.json: what a sound list sets, every fault pointed at, and the
// shipped set-up (blue on layer 8, red on layer 11) reaching the world's Graphics.
#include "engine/render/layer_outlines.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/assets.h"
#include "engine/render/color_space.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

using nlohmann::json;

TEST(LayerOutlines, ASoundListIsReadInLinearColourWithTheDefaultWidth) {
  std::vector<Problem> problems;
  const auto outlines = ReadLayerOutlines(json::parse(R"({"layers": ["Default"], "outlines": [
      {"layer": 3, "color": [0.5, 0.25, 1], "width": 0.01},
      {"layer": 31, "color": "#FF000080"}]})"),
                                          "layers.json", problems);
  ASSERT_TRUE(outlines) << problems.front().ToString();
  ASSERT_EQ(outlines->size(), 2u);
  EXPECT_EQ((*outlines)[0].layer, 3);
  EXPECT_TRUE((*outlines)[0].outline.enabled);
  EXPECT_EQ((*outlines)[0].outline.color, LinearFromSrgb(Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ((*outlines)[0].outline.width, 0.01f);
  EXPECT_EQ((*outlines)[1].layer, 31);
  EXPECT_NEAR((*outlines)[1].outline.color.a, 128 / 255.0f, 1e-6f) << "alpha stays linear";
  EXPECT_EQ((*outlines)[1].outline.width, LayerOutline{}.width);

  for (const char* none : {R"({"layers": ["Default"]})", R"({"outlines": []})", "[1]"}) {
    const auto empty = ReadLayerOutlines(json::parse(none), "layers.json", problems);
    ASSERT_TRUE(empty) << none;
    EXPECT_TRUE(empty->empty()) << none;
  }
  EXPECT_TRUE(problems.empty());
}

TEST(LayerOutlines, EveryBadValueIsReportedAtItsPointer) {
  struct Case {
    const char* outlines;
    const char* pointer;
    const char* message;
  };
  const Case cases[] = {
      {R"(3)", "/outlines", "expected an array"},
      {R"([{"layer": 32}])", "/outlines/0/layer", "expected a render layer 0..31, found 32"},
      {R"([{"layer": -1}])", "/outlines/0/layer", "0..31"},
      {R"([{"color": [1, 1, 1]}])", "/outlines/0", "missing \"layer\""},
      {R"([{"layer": "OutlineBlue"}])", "/outlines/0/layer", "expected"},
      {R"([{"layer": 8}, {"layer": 8}])", "/outlines/1/layer", "layer 8 has an outline already"},
      {R"([{"layer": 8, "color": [1.5, 0, 0]}])", "/outlines/0/color", "within 0..1"},
      {R"([{"layer": 8, "color": [0, -0.1, 0, 1]}])", "/outlines/0/color", "within 0..1"},
      {R"([{"layer": 8, "color": "blue"}])", "/outlines/0/color", "a colour"},
      {R"([{"layer": 8, "width": 0}])", "/outlines/0/width", "above 0, found 0"},
      {R"([{"layer": 8, "width": -0.01}])", "/outlines/0/width", "above 0"},
      {R"([{"layer": 8, "thickness": 1}])", "/outlines/0/thickness", "unknown field"},
      {R"(["layer 8"])", "/outlines/0", "expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outlines);
    std::vector<Problem> problems;
    const auto outlines = ReadLayerOutlines(
        json::parse(R"({"outlines": )" + std::string(c.outlines) + "}"), "layers.json", problems);
    EXPECT_FALSE(outlines);
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[1].ToString());
    EXPECT_EQ(problems[0].file, "layers.json");
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

TEST(LayerOutlines, LoadingGivesGraphicsExactlyTheListedLayersAndABadListChangesNothing) {
  World world;
  Graphics& g = world.Graphics();
  g.SetOutline(5, {true, {1, 1, 1, 1}, 0.01f});
  std::vector<Problem> problems;
  const std::string fixture = std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/sandbox";
  ASSERT_TRUE(LoadLayerOutlines(fixture, g, problems)) << problems.front().ToString();
  for (int layer = 0; layer < Graphics::kLayerCount; ++layer)
    EXPECT_EQ(g.IsOutlined(layer), layer == 8 || layer == 11) << layer;
  const Color blue = g.Outline(8).color, red = g.Outline(11).color;
  EXPECT_GT(blue.b, blue.r + 0.3f);
  EXPECT_GT(red.r, red.b + 0.3f);
  EXPECT_GT(g.Outline(8).width, 0);

  // The same layers.json still loads as the layer table; a bad outline is the only problem.
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("scenes/S.json", R"({"objects": []})");
  dir.Write("layers.json", R"({"layers": ["Default"], "outlines": [{"layer": 2, "width": 0}]})");
  EXPECT_TRUE(Assets::Load(world.Scene(), dir.Path(), problems));
  EXPECT_TRUE(problems.empty()) << problems.front().ToString();
  EXPECT_FALSE(LoadLayerOutlines(dir.Path(), g, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].pointer, "/outlines/0/width");
  EXPECT_TRUE(g.IsOutlined(8) && g.IsOutlined(11) && !g.IsOutlined(2));

  // Without layers.json nothing is outlined; a file that is no JSON is the table's to report.
  TempDataDir bare;
  problems.clear();
  EXPECT_TRUE(LoadLayerOutlines(bare.Path(), g, problems));
  EXPECT_FALSE(g.IsOutlined(8));
  bare.Write("layers.json", "{");
  EXPECT_TRUE(LoadLayerOutlines(bare.Path(), g, problems));
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace sky::test
