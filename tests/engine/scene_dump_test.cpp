// The scene dump: one document with every object of the active and the persistent scene,
// parents first, world and local placement, and the fields as scene files write them.
#include "engine/scene_dump.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

const std::string kFixture = std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/ambiance";

testing::AssertionResult Near(const nlohmann::json& got, std::initializer_list<float> want) {
  if (!got.is_array() || got.size() != want.size())
    return testing::AssertionFailure() << "not a " << want.size() << "-vector: " << got.dump();
  size_t i = 0;
  for (float w : want)
    if (std::abs(got[i++].get<float>() - w) > 1e-4f)
      return testing::AssertionFailure() << got.dump();
  return testing::AssertionSuccess();
}

TEST(SceneDumpTest, ListsBothScenesParentsFirstWithPlacementAndFields) {
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(test::EnterFirstScene(world, kFixture, assets));
  // A turned keep-alive object with a child, and a prototype that belongs to no scene.
  SceneObject& keeper = world.Scene().CreateObject("Keeper");
  keeper.SetLocalEulerAngles({0, 90, 0});
  world.Scene().CreateObject("Arm", &keeper).SetLocalPosition({1, 0, 0});
  world.Scenes().KeepAlive(keeper);
  world.Scene().CreateObject("Blueprint", &world.Scene().PrototypeRoot());
  world.Step(1.0f / 60);
  world.Step(1.0f / 60);

  // Through text, as a reader of the file gets it.
  const nlohmann::json doc = nlohmann::json::parse(DumpScene(world).dump());
  EXPECT_EQ(doc["frame"], 1);
  EXPECT_EQ(doc["scene"], (nlohmann::json{{"index", 0}, {"name", "Dusk"}}));

  std::map<std::string, nlohmann::json> byPath;
  bool persistentSeen = false;
  for (const nlohmann::json& o : doc["objects"]) {
    const std::string path = o["path"];
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      EXPECT_TRUE(byPath.count(path.substr(0, slash))) << path << " comes before its parent";
    }
    // The persistent scene's objects follow the active scene's.
    if (persistentSeen) {
      EXPECT_TRUE(o["persistent"].get<bool>()) << path;
    }
    persistentSeen = persistentSeen || o["persistent"].get<bool>();
    byPath[path] = o;
  }
  for (const char* path : {"Camera", "Ambiance", "Ground", "Ground/LookPoint", "Ground/Block7",
                           "Keeper", "Keeper/Arm"})
    EXPECT_TRUE(byPath.count(path)) << path;
  EXPECT_FALSE(byPath.count("Blueprint") || byPath.count("[prototypes]"));

  // A child of a moved parent, and one of a turned parent.
  const nlohmann::json& look = byPath["Ground/LookPoint"];
  EXPECT_TRUE(Near(look["position"], {0, 1, 20}));
  EXPECT_TRUE(Near(look["localPosition"], {0, 2, 20}));
  EXPECT_EQ(look["persistent"], false);
  EXPECT_EQ(byPath["Ground"]["layer"], "Ground");
  const nlohmann::json& arm = byPath["Keeper/Arm"];
  EXPECT_TRUE(Near(arm["position"], {0, 0, -1}));
  EXPECT_TRUE(Near(arm["rotation"], {0, 90, 0}));
  EXPECT_TRUE(Near(arm["scale"], {1, 1, 1}));
  EXPECT_EQ(arm["persistent"], true);
  EXPECT_EQ(arm["active"], true);
  EXPECT_EQ(arm["activeInHierarchy"], true);

  // The camera's fields: a reference by path, an enum by name.
  const nlohmann::json& camera = byPath["Camera"]["components"][0];
  EXPECT_EQ(camera["type"], "VirtualCamera");
  EXPECT_EQ(camera["enabled"], true);
  EXPECT_EQ(camera["fields"]["lookAt"], "Ground/LookPoint");
  EXPECT_EQ(camera["fields"]["followSpace"], "World");
  EXPECT_EQ(camera["fields"]["follow"], nullptr);
  EXPECT_TRUE(
      Near(byPath["Ambiance"]["components"][0]["fields"]["skyColor"], {0.22f, 0.16f, 0.42f, 1}));
}

}  // namespace
}  // namespace sky
