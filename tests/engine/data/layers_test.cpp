// The layer table: names by number, masks, the collision matrix, and reading it from
// layers.json through the data loader, with every fault pointed at.
#include "engine/data/layers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

// A component with a mask in its data, as spikes and the aim line have.
class LayerMaskHolder : public Component {
 public:
  LayerMask killMask;
  void Reflect(Fields& f) override { f("killMask", killMask); }
};
SKY_REGISTER_COMPONENT(LayerMaskHolder);

TEST(Layers, NamesMasksAndMatrixFromJson) {
  std::vector<Problem> problems;
  const auto table = Layers::FromJson(nlohmann::json::parse(R"({
      "layers": ["Default", "Ground", "", "StandingAlly", "Spike"],
      "collisions": {"StandingAlly": ["Ground", "Spike"], "Default": ["Default"]}})"),
                                      "layers.json", problems);
  ASSERT_TRUE(table) << problems[0].ToString();
  EXPECT_EQ(table->NameToLayer("StandingAlly"), 3);
  EXPECT_EQ(table->NameToLayer("Nope"), -1);
  EXPECT_EQ(table->NameToLayer(""), -1);  // an unnamed number is not found by ""
  EXPECT_EQ(table->LayerToName(4), "Spike");
  EXPECT_EQ(table->LayerToName(2), "");
  EXPECT_EQ(table->LayerToName(40), "");
  EXPECT_EQ(table->GetMask({"StandingAlly", "Spike", "Nope"}), (1u << 3) | (1u << 4));
  EXPECT_TRUE(table->Collide(3, 1));
  EXPECT_TRUE(table->Collide(4, 3));  // listed one way, touching both ways
  EXPECT_TRUE(table->Collide(0, 0));
  EXPECT_FALSE(table->Collide(1, 4));
  EXPECT_FALSE(table->Collide(3, 3));
  EXPECT_FALSE(table->Collide(3, 99));
  // Without a matrix every pair touches.
  EXPECT_TRUE(Layers().Collide(5, 7));
}

TEST(Layers, BadTablesAreRefusedWithPointers) {
  struct Case {
    const char* json;
    const char* pointer;
    const char* message;
  };
  const Case cases[] = {
      {R"([1])", "", "expected an object"},
      {R"({"collisions": {}})", "", "missing \"layers\""},
      {R"({"layers": "Default"})", "/layers", "expected an array of layer names"},
      {R"({"layers": ["A", 3]})", "/layers/1", "expected a layer name or \"\", found 3"},
      {R"({"layers": ["A", "A"]})", "/layers/1", "\"A\" is used twice"},
      {R"({"layers": ["A"], "extra": 1})", "/extra", "unknown key \"extra\""},
      {R"({"layers": ["A"], "collisions": {"B": ["A"]}})", "/collisions/B",
       "expected a layer name (A), found \"B\""},
      {R"({"layers": ["A"], "collisions": {"A": ["C"]}})", "/collisions/A/0",
       "expected a layer name (A), found \"C\""},
      {R"({"layers": ["A"], "collisions": {"A": "A"}})", "/collisions/A",
       "expected an array of layer names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<Problem> problems;
    EXPECT_FALSE(Layers::FromJson(nlohmann::json::parse(c.json), "layers.json", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "layers.json");
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
  std::vector<Problem> problems;
  nlohmann::json many = {{"layers", nlohmann::json::array()}};
  for (int i = 0; i < 33; ++i) many["layers"].push_back("L" + std::to_string(i));
  EXPECT_FALSE(Layers::FromJson(many, "layers.json", problems));
}

TEST(Layers, TheLoaderReadsLayersJsonAndHandsTheTableToPhysics) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("layers.json", R"({"layers": ["Default", "Ground", "StandingAlly"]})");
  dir.Write("scenes/S.json", R"({"objects": [
      {"name": "Spike", "layer": "Ground", "components": [
        {"type": "LayerMaskHolder", "killMask": ["StandingAlly", "Default"]}]},
      {"name": "ByNumber", "layer": 2, "components": [{"type": "LayerMaskHolder", "killMask": 6}]}
    ]})");
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  ASSERT_TRUE(assets);
  ASSERT_TRUE(problems.empty()) << problems[0].ToString();
  EXPECT_EQ(world.Physics().Layers().NameToLayer("StandingAlly"), 2);
  world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  SceneObject* spike = world.Scene().Find("Spike");
  ASSERT_TRUE(spike);
  EXPECT_EQ(spike->Layer(), 1);
  EXPECT_EQ(spike->GetComponent<LayerMaskHolder>()->killMask, LayerMask(0b101));
  EXPECT_EQ(world.Scene().Find("ByNumber")->GetComponent<LayerMaskHolder>()->killMask,
            LayerMask(6));
}

TEST(Layers, LoaderFaultsNameTheFileAndPointer) {
  struct Case {
    const char* what;
    const char* build;
    const char* layers;  // null: no layers.json
    const char* scene;
    const char* file;
    const char* pointer;
    const char* message;
  };
  const char* plain = R"({"objects": [{"name": "A"}]})";
  const Case cases[] = {
      {"layers left in build.json", R"({"scenes": ["S"], "layers": ["Default"]})", nullptr, plain,
       "build.json", "/layers", "layers.json"},
      {"bad layers.json", R"({"scenes": ["S"]})", R"({"layers": [1]})", plain, "layers.json",
       "/layers/0", "expected a layer name"},
      {"malformed layers.json", R"({"scenes": ["S"]})", "{", plain, "layers.json", "",
       "malformed JSON"},
      {"unknown object layer", R"({"scenes": ["S"]})", R"({"layers": ["Default", "Ground"]})",
       R"({"objects": [{"name": "A", "layer": "Water"}]})", "scenes/S.json", "/objects/0/layer",
       "(Default, Ground), found \"Water\""},
      {"unknown mask layer", R"({"scenes": ["S"]})", R"({"layers": ["Default", "Ground"]})",
       R"({"objects": [{"name": "A", "components": [
          {"type": "LayerMaskHolder", "killMask": ["Ground", "Water"]}]}]})",
       "scenes/S.json", "/objects/0/components/0/killMask/1",
       "expected a layer name (Default, Ground), found \"Water\""},
      {"mask of the wrong kind", R"({"scenes": ["S"]})", nullptr,
       R"({"objects": [{"name": "A", "components": [
          {"type": "LayerMaskHolder", "killMask": -1}]}]})",
       "scenes/S.json", "/objects/0/components/0/killMask", "expected a list of layer names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir dir;
    dir.Write("build.json", c.build);
    if (c.layers) dir.Write("layers.json", c.layers);
    dir.Write("scenes/S.json", c.scene);
    const std::vector<Problem> problems = CheckData(dir.Path());
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[1].ToString());
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].ToString();
  }
}

}  // namespace
}  // namespace sky::test
