// Parts that components make (a helicopter's doors and rotors): built with the scene or template,
// before any OnCreate, so data can name them by path and `check` can tell a bad path.
#include <gtest/gtest.h>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/render/mesh_renderer.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

constexpr const char* kDoor = "Body/LeftDoorRail/LeftDoor";

// The spawner sits on the root, so its fields are read before the model below it is built.
std::string Helicopter(const std::string& rootName, const std::string& target) {
  return R"({"name": ")" + rootName + R"(", "components": [{"type": "DataSpawner", "target": ")" +
         target + R"("}], "children": [{"name": "Model", "components": [
         {"type": "ProceduralModel", "kind": "Helicopter"}]}]})";
}

TEST(ComponentParts, SceneAndTemplateReferencesIntoPartsResolveBeforeOnCreate) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("templates/Heli.json", Helicopter("Heli", std::string("Heli/Model/") + kDoor));
  dir.Write("scenes/S.json",
            R"({"objects": [)" +
                Helicopter("Helicopter", std::string("Helicopter/Model/") + kDoor) +
                R"(, {"template": "Heli", "name": "Copy"}]})");
  ASSERT_TRUE(CheckData(dir.Path()).empty()) << CheckData(dir.Path())[0].ToString();
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
  for (const char* root : {"Helicopter", "Copy"}) {
    SCOPED_TRACE(root);
    SceneObject* door = world.Scene().Find(std::string(root) + "/Model/" + kDoor);
    ASSERT_TRUE(door);
    auto* spawner = world.Scene().Find(root)->GetComponent<DataSpawner>();
    EXPECT_EQ(spawner->target.Get(), door);  // the copy's own door, not the template's
    EXPECT_EQ(spawner->targetAtCreate, door);
    // Built once: OnCreate finds the parts there and adds none.
    EXPECT_EQ(world.Scene().Find(std::string(root) + "/Model")->ChildCount(), 1);
  }
}

TEST(ComponentParts, CheckReportsAPathNoPartHas) {
  struct Case {
    std::string target, message;
  };
  const Case cases[] = {
      {"Helicopter/Model/Body/LeftDoorRail/Door",
       "no object \"Helicopter/Model/Body/LeftDoorRail/Door\" in this file: "
       "\"Helicopter/Model/Body/LeftDoorRail\" has no child \"Door\""},
      // A part under the wrong parent is not found by its name alone.
      {"Helicopter/Model/Body/LeftDoor",
       "no object \"Helicopter/Model/Body/LeftDoor\" in this file: \"Helicopter/Model/Body\" has "
       "no child \"LeftDoor\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json", R"({"objects": [)" + Helicopter("Helicopter", c.target) + "]}");
    const std::vector<Problem> problems = CheckData(dir.Path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].ToString(), "scenes/S.json:/objects/0/components/0/target: " + c.message);
  }
}

// Data may also name the components the parts carry: an instance override on a part's renderer
// passes the check and takes effect on the built part, as does a reference into the copy's parts.
TEST(ComponentParts, APartsComponentCanBeOverriddenOnAnInstance) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("templates/Heli.json", Helicopter("Heli", std::string("Heli/Model/") + kDoor));
  dir.Write("scenes/S.json", std::string(R"({"objects": [{"template": "Heli", "name": "Copy",
      "overrides": [{"path": "Model/)") +
                                 kDoor + R"(", "type": "MeshRenderer",
                     "fields": {"color": [1, 0, 0, 1]}}]},
      {"name": "Watcher", "components": [{"type": "DataSpawner",
       "target": "Copy/Model/)" + kDoor +
                                 R"("}]}]})");
  const std::vector<Problem> problems = CheckData(dir.Path());
  ASSERT_TRUE(problems.empty()) << problems[0].ToString();
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
  SceneObject* door = world.Scene().Find(std::string("Copy/Model/") + kDoor);
  ASSERT_TRUE(door);
  EXPECT_EQ(door->GetComponent<MeshRenderer>()->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(world.Scene().Find("Watcher")->GetComponent<DataSpawner>()->target.Get(), door);
}

}  // namespace
}  // namespace sky::test
