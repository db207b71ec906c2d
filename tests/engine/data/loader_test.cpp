// Scene and template files: what a sound file builds, and the one message each kind of bad input
// gets, with its file and JSON pointer.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

using Files = std::map<std::string, std::string>;

TEST(LoaderErrors, EachBadInputGetsOneProblemWithFileAndPointer) {
  struct Case {
    std::string what;
    Files files;  // scenes/S.json is the one scene of the build unless build.json is given
    std::string file, pointer, message;
  };
  const std::string spawner = R"({"objects": [{"name": "Level", "children": [{"name": "Marker"}]},
      {"name": "M", "components": [{"type": "DataSpawner", )";
  std::string deep = R"({"name": "N"})", deepPointer = "/objects/0";
  for (int i = 0; i < 200; ++i) deep = R"({"name": "N", "children": [)" + deep + "]}";
  for (int i = 0; i < 129; ++i) deepPointer += "/children/0";
  const Case cases[] = {
      {"malformed JSON",
       {{"scenes/S.json", "{\"objects\": [\n  {\"name\": }"}},
       "scenes/S.json",
       "",
       "malformed JSON: parse error at line 2, column 12"},
      {"unknown component type",
       {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}},
       "scenes/S.json",
       "/objects/0/components/0/type",
       "unknown component type \"Nope\""},
      {"unknown field",
       {{"scenes/S.json",
         R"({"objects": [{"name": "A", "components": [{"type": "DataHealth", "hpp": 2}]}]})"}},
       "scenes/S.json",
       "/objects/0/components/0/hpp",
       "unknown field \"hpp\" of DataHealth (expected one of: hp)"},
      {"wrong value type",
       {{"scenes/S.json", spawner + R"("ammoPerPhase": "three"}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/ammoPerPhase",
       "expected an integer, found \"three\""},
      {"wrong type inside a list",
       {{"scenes/S.json", spawner + R"("points": ["Level", 3]}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/points/1",
       "found 3"},
      {"unknown field of a record",
       {{"scenes/S.json", spawner + R"("waves": [{"count": 1}, {"cnt": 2}]}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/waves/1/cnt",
       "unknown field \"cnt\" of DataWave"},
      {"unknown enum value",
       {{"scenes/S.json", spawner + R"("theme": "Lava"}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/theme",
       "expected a DataTheme (one of: Grass, Desert, Snow, or a number 0..2), found \"Lava\""},
      {"missing object",
       {{"scenes/S.json", spawner + R"("target": "Level/Markr"}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/target",
       "no object \"Level/Markr\" in this file: \"Level\" has no child \"Markr\""},
      {"object without the component",
       {{"scenes/S.json", spawner + R"("health": "Level"}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/health",
       "object \"Level\" has no DataHealth component"},
      {"missing template in a field",
       {{"scenes/S.json", spawner + R"("prefab": "Ghost"}]}]})"}},
       "scenes/S.json",
       "/objects/1/components/0/prefab",
       "unknown template \"Ghost\""},
      {"missing template instance",
       {{"scenes/S.json", R"({"objects": [{"template": "Ghost"}]})"}},
       "scenes/S.json",
       "/objects/0/template",
       "unknown template \"Ghost\""},
      {"template that includes itself",
       {{"templates/Loop.json", R"({"children": [{"template": "Loop"}]})"},
        {"scenes/S.json", R"({"objects": []})"}},
       "templates/Loop.json",
       "/children/0/template",
       "template \"Loop\" includes itself: Loop -> Loop"},
      {"templates that include each other",
       {{"templates/A.json", R"({"children": [{"template": "B"}]})"},
        {"templates/B.json", R"({"children": [{"name": "X", "children": [{"template": "A"}]}]})"},
        {"scenes/S.json", R"({"objects": [{"template": "A"}]})"}},
       "templates/B.json",
       "/children/0/children/0/template",
       "template \"A\" includes itself: A -> B -> A"},
      {"override of a component the instance lacks",
       {{"templates/T.json", R"({"children": [{"name": "Body"}]})"},
        {"scenes/S.json", R"({"objects": [{"template": "T", "overrides": [
            {"path": "Body", "type": "DataHealth", "fields": {"hp": 2}}]}]})"}},
       "scenes/S.json",
       "/objects/0/overrides/0/type",
       "has no DataHealth component"},
      {"missing scene file",
       {{"build.json", R"({"scenes": ["S", "Gone"]})"}, {"scenes/S.json", R"({"objects": []})"}},
       "build.json",
       "/scenes/1",
       "scene file \"scenes/Gone.json\" not found"},
      {"scene name that leaves the data directory",
       {{"build.json", R"({"scenes": ["../S"]})"}, {"scenes/S.json", R"({"objects": []})"}},
       "build.json",
       "/scenes/0",
       "expected a plain name without path separators"},
      {"playable build of a scene the build lacks",
       {{"build.json",
         R"({"scenes": ["S"], "playable": {"scenes": ["S", "T"], "fullGameUrl": "https://a.b/"}})"}},
       "build.json",
       "/playable/scenes/1",
       "scene \"T\" is not in the build's \"scenes\""},
      {"playable build linking to a plain http address",
       {{"build.json",
         R"({"scenes": ["S"], "playable": {"scenes": ["S"], "fullGameUrl": "http://a.b/"}})"}},
       "build.json",
       "/playable/fullGameUrl",
       "expected an https address, found \"http://a.b/\": not an https:// address"},
      {"playable build without its address",
       {{"build.json", R"({"scenes": ["S"], "playable": {"scenes": ["S"]}})"}},
       "build.json",
       "/playable",
       "missing \"fullGameUrl\""},
      {"playable build with a misspelt key",
       {{"build.json",
         R"({"scenes": ["S"], "playable": {"scenes": ["S"], "fullGameUrl": "https://a.b/", "url": 1}})"}},
       "build.json",
       "/playable/url",
       "unknown key \"url\" (expected: scenes, fullGameUrl)"},
      {"playable build with an empty name",
       {{"build.json",
         R"({"scenes": ["S"], "playable": {"scenes": [""], "fullGameUrl": "https://a.b/"}})"}},
       "build.json",
       "/playable/scenes/0",
       "expected a non-empty name"},
      {"nesting too deep for anyone to mean it",
       {{"scenes/S.json", "{\"objects\": [" + deep + "]}"}},
       "scenes/S.json",
       deepPointer,
       "objects nested deeper than 128 levels"},
      {"missing name",
       {{"scenes/S.json", R"({"objects": [{"position": [0, 0, 0]}]})"}},
       "scenes/S.json",
       "/objects/0",
       "missing \"name\""},
      {"misspelt object key",
       {{"scenes/S.json", R"({"objects": [{"name": "A", "posiiton": [0, 0, 0]}]})"}},
       "scenes/S.json",
       "/objects/0/posiiton",
       "unknown key \"posiiton\""},
      {"unknown layer",
       {{"scenes/S.json", R"({"objects": [{"name": "A", "layer": "Water"}]})"}},
       "scenes/S.json",
       "/objects/0/layer",
       "expected a layer number 0..31 or a layer name (Default), found \"Water\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    for (const auto& [file, text] : c.files) dir.Write(file, text);
    const std::vector<Problem> problems = CheckData(dir.Path());
    ASSERT_EQ(problems.size(), 1u)
        << (problems.empty() ? "" : problems[0].ToString() + "\n" + problems.back().ToString());
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].ToString();
  }
}

TEST(LoaderErrors, ProblemPrintsFilePointerAndMessage) {
  EXPECT_EQ(
      (Problem{"scenes/a.json", "/objects/2/x", "expected an integer, found \"three\""}).ToString(),
      "scenes/a.json:/objects/2/x: expected an integer, found \"three\"");
  EXPECT_EQ((Problem{"build.json", "", "malformed JSON"}).ToString(), "build.json: malformed JSON");
}

// Two templates (one placing the other) and a scene using both with overrides at every depth.
class LoaderScene : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("build.json", R"({"scenes": ["Stage"]})");
    dir.Write("layers.json", R"({"layers": ["Default", "Player"]})");
    dir.Write("templates/Enemy.json", R"({
      "components": [{"type": "DataHealth", "hp": 3}],
      "children": [
        {"name": "Body", "components": [{"type": "DataHealth", "hp": 10}]},
        {"name": "Gun", "components": [
          {"type": "DataSpawner", "target": "Enemy/Body", "health": "Enemy", "prefab": "Enemy"}]}]})");
    dir.Write("templates/Squad.json", R"({"children": [
      {"template": "Enemy", "name": "Lead",
       "overrides": [{"path": "Body", "type": "DataHealth", "fields": {"hp": 20}}]}]})");
    dir.Write("scenes/Stage.json", R"({"objects": [
      {"name": "Manager", "layer": "Player", "rotation": [0, 90, 0], "components": [
        {"type": "DataSpawner", "ammoPerPhase": 3, "speed": 2.5, "loop": true, "label": "go",
         "offset": [1, 2, 3], "tilt": [90, 0, 0], "tint": "#FF000080", "theme": "Snow",
         "target": "Level/Marker", "health": "Enemy1/Body", "prefab": "Enemy",
         "points": ["Level", "Level/Marker", null],
         "waves": [{"count": 2, "delay": 0.5, "spawnPoint": "Level/Marker"}]}]},
      {"name": "Level", "children": [{"name": "Marker", "position": [1, 2, 3]}]},
      {"template": "Enemy", "name": "Enemy1", "position": [5, 0, 0], "overrides": [
        {"path": "Body", "type": "DataHealth", "fields": {"hp": 42}},
        {"path": "Gun", "type": "DataSpawner", "fields": {"ammoPerPhase": 7, "points": ["Level"]}}]},
      {"template": "Enemy", "active": false},
      {"template": "Squad", "overrides": [{"path": "Lead", "type": "DataHealth", "fields": {"hp": 9}}]}
    ]})");
  }

  TempDataDir dir;
};

TEST_F(LoaderScene, BuildsValuesReferencesAndInstancesWithOverrides) {
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  ASSERT_TRUE(assets);
  ASSERT_TRUE(problems.empty()) << problems[0].ToString();
  EXPECT_TRUE(CheckData(dir.Path()).empty());
  world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(world.Scenes().LoadNow(0));

  SceneObject* manager = world.Scene().Find("Manager");
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->Layer(), 1);
  EXPECT_NEAR(manager->LocalEulerAngles().y, 90, 1e-3);
  auto* s = manager->GetComponent<DataSpawner>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ammoPerPhase, 3);
  EXPECT_EQ(s->ammoAtCreate, 3);
  EXPECT_EQ(s->creations, 1);
  EXPECT_FLOAT_EQ(s->speed, 2.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->label, "go");
  EXPECT_EQ(s->offset, Vec3(1, 2, 3));
  EXPECT_NEAR(EulerFromQuat(s->tilt).x, 90, 1e-3);
  EXPECT_FLOAT_EQ(s->tint.r, 1);
  EXPECT_FLOAT_EQ(s->tint.g, 0);
  EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(s->theme, DataTheme::Snow);
  SceneObject* marker = world.Scene().Find("Level/Marker");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->LocalPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(s->target, marker);
  ASSERT_EQ(s->points.size(), 3u);
  EXPECT_EQ(s->points[0], world.Scene().Find("Level"));
  EXPECT_EQ(s->points[1], marker);
  EXPECT_EQ(s->points[2], nullptr);
  ASSERT_EQ(s->waves.size(), 1u);
  EXPECT_EQ(s->waves[0].count, 2);
  EXPECT_EQ(s->waves[0].spawnPoint, marker);
  EXPECT_EQ(s->prefab.Prototype(), assets->FindTemplate("Enemy").Prototype());
  EXPECT_TRUE(s->prefab.Prototype()->IsPrototype());

  // The instance: renamed, moved, overridden; its references point into itself, not the template.
  SceneObject* enemy = world.Scene().Find("Enemy1");
  ASSERT_TRUE(enemy);
  EXPECT_EQ(enemy->LocalPosition(), Vec3(5, 0, 0));
  EXPECT_TRUE(enemy->ActiveInHierarchy());
  EXPECT_EQ(enemy->GetComponent<DataHealth>()->hp, 3);
  SceneObject* body = world.Scene().Find("Enemy1/Body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetComponent<DataHealth>()->hp, 42);
  EXPECT_EQ(s->health.Get(), body->GetComponent<DataHealth>());  // a reference made before Enemy1
  auto* gun = world.Scene().Find("Enemy1/Gun")->GetComponent<DataSpawner>();
  EXPECT_EQ(gun->ammoPerPhase, 7);
  EXPECT_EQ(gun->ammoAtCreate, 7);
  EXPECT_EQ(gun->target, body);
  EXPECT_EQ(gun->health.Get(), enemy->GetComponent<DataHealth>());
  ASSERT_EQ(gun->points.size(), 1u);
  EXPECT_EQ(gun->points[0], world.Scene().Find("Level"));
  EXPECT_EQ(gun->prefab.Prototype(), assets->FindTemplate("Enemy").Prototype());

  // The second instance keeps the template's name and is inactive; the template is untouched.
  SceneObject* plain = world.Scene().Find("Enemy");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->ActiveSelf());
  EXPECT_EQ(plain->Find("Body")->GetComponent<DataHealth>()->hp, 10);
  SceneObject* prototype = assets->FindTemplate("Enemy").Prototype();
  EXPECT_EQ(prototype->Find("Body")->GetComponent<DataHealth>()->hp, 10);
  EXPECT_EQ(prototype->Find("Gun")->GetComponent<DataSpawner>()->creations, 0);

  // Nested: the scene's override beats the template's, which beats the inner template's.
  EXPECT_EQ(world.Scene().Find("Squad/Lead")->GetComponent<DataHealth>()->hp, 9);
  EXPECT_EQ(world.Scene().Find("Squad/Lead/Body")->GetComponent<DataHealth>()->hp, 20);
}

TEST_F(LoaderScene, WritesFieldsBackInTheSameForm) {
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  auto* s = world.Scene().Find("Manager")->GetComponent<DataSpawner>();
  const nlohmann::json written = WriteFields([s](Fields& f) { s->Reflect(f); });
  EXPECT_EQ(written["ammoPerPhase"], 3);
  EXPECT_EQ(written["theme"], "Snow");
  EXPECT_EQ(written["target"], "Level/Marker");
  EXPECT_EQ(written["health"], "Enemy1/Body");
  EXPECT_EQ(written["prefab"], "Enemy");
  EXPECT_EQ(written["points"], nlohmann::json::parse(R"(["Level", "Level/Marker", null])"));
  EXPECT_EQ(written["waves"][0]["spawnPoint"], "Level/Marker");
}

TEST_F(LoaderScene, BadSceneLeavesTheWorldAsItWas) {
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  world.Scenes().SetSource(assets.get());
  ASSERT_TRUE(world.Scenes().LoadNow(0));
  const size_t before = world.Scene().ObjectCount();
  // Fine until its last object: nothing of it may be built.
  dir.Write("scenes/Stage.json", R"({"objects": [{"name": "New"}, {"name": "Bad", "components": [
      {"type": "DataHealth", "hp": 1.5}]}]})");
  std::string error;
  EXPECT_EQ(assets->Prepare(0, error), nullptr);
  EXPECT_NE(error.find("scenes/Stage.json:/objects/1/components/0/hp: expected an integer"),
            std::string::npos)
      << error;
  EXPECT_FALSE(world.Scenes().LoadNow(0));
  EXPECT_EQ(world.Scene().ObjectCount(), before);
  EXPECT_TRUE(world.Scene().Find("Manager"));
  EXPECT_FALSE(world.Scene().Find("New"));
}

TEST(LoaderTemplates, BrokenTemplateIsLeftOutAndScenesUsingItFailWithItsReason) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("templates/Bad.json", R"({"components": [{"type": "DataHealth", "hp": "x"}]})");
  dir.Write("templates/User.json", R"({"components": [{"type": "DataSpawner", "prefab": "Bad"}]})");
  dir.Write("scenes/S.json", R"({"objects": [{"template": "User"}]})");
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  ASSERT_TRUE(assets);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "templates/Bad.json");
  EXPECT_FALSE(assets->FindTemplate("Bad"));
  EXPECT_FALSE(assets->FindTemplate("User"));
  EXPECT_EQ(world.Scene().PrototypeRoot().ChildCount(), 0);
  std::string error;
  EXPECT_EQ(assets->Prepare(0, error), nullptr);
  EXPECT_NE(error.find("templates/Bad.json:/components/0/hp"), std::string::npos) << error;
}

TEST(LoaderTemplates, TypedTemplateNamesOnlyATemplateWhoseRootCarriesItsComponent) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  // Aaa names Zed, checked and built after it: the typed check reads Zed's file, not its state.
  dir.Write("templates/Aaa.json",
            R"({"components": [{"type": "DataPlatform", "enemyPrefab": "Zed"}]})");
  dir.Write("templates/Zed.json", R"({"components": [{"type": "DataHealth", "hp": 4}]})");
  dir.Write("templates/Crate.json", R"({"children": [{"name": "Lid", "components": [
      {"type": "DataHealth"}]}]})");
  dir.Write("scenes/S.json", R"({"objects": [{"name": "P", "components": [
      {"type": "DataPlatform", "enemyPrefab": "Zed"}]}]})");
  {
    World world;
    std::vector<Problem> problems;
    auto assets = LoadGameData(world, dir.Path(), problems);
    ASSERT_TRUE(problems.empty()) << problems[0].ToString();
    EXPECT_TRUE(CheckData(dir.Path()).empty());
    const TemplateRef aaa = assets->FindTemplate("Aaa");
    ASSERT_TRUE(aaa);
    auto* platform = aaa.Prototype()->GetComponent<DataPlatform>();
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->enemyPrefab.Prototype(), assets->FindTemplate("Zed").Prototype());
  }
  // A DataHealth below the root is not enough.
  dir.Write("scenes/S.json", R"({"objects": [{"name": "P", "components": [
      {"type": "DataPlatform", "enemyPrefab": "Crate"}]}]})");
  const std::vector<Problem> problems = CheckData(dir.Path());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].ToString(),
            "scenes/S.json:/objects/0/components/0/enemyPrefab: template \"Crate\" has no "
            "DataHealth on its root");
}

}  // namespace
}  // namespace sky::test
