// `skydrop check` on pool recipes and the managers that list them: each fault at its file and
// field, and sound data without any.
#include "core/pool_recipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

using test::TempDataDir;

// A data directory whose one scene holds a manager listing `recipes` (a JSON array).
void WriteData(const TempDataDir& dir, const std::string& recipes) {
  dir.Write("build.json", R"({"scenes": ["Stage"]})");
  // Ally carries a StandardPoolable and Rock does not, so Ally is a valid poolablePrefab while a
  // recipe pointing at Rock is a fault at that field.
  dir.Write("templates/Ally.json", R"({"components": [{"type": "StandardPoolable"}]})");
  dir.Write("templates/Rock.json", R"({"components": []})");
  dir.Write("assets/PoolRecipe/Allies.json",
            R"({"startingPoolSize": 2, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  // A size of 0 is accepted for a Dynamic recipe. This file is present in each case below, so a
  // check that refused it would add a fault to all of them.
  dir.Write("assets/PoolRecipe/Empty.json",
            R"({"startingPoolSize": 0, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  // `recipes` is spliced in as raw JSON, which lets a case pass entries that are not strings, such
  // as `[null]`.
  dir.Write("scenes/Stage.json",
            R"({"objects": [{"name": "Pools", "components": [{"type": "PoolingManager", )"
            R"("poolRecipes": )" +
                recipes + "}]}]}");
}

// Reduces each problem to "file:pointer" in the order reported, so comparisons cover the number,
// place and order of faults but not their wording. A fault with no field leaves the pointer empty
// and ends in the colon, as in "assets/Recipe:".
std::vector<std::string> Where(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.file + ":" + p.pointer);
  return out;
}

TEST(RecipeCheck, ManagerListsAndRecipeFilesReportTheirFaultsAtTheField) {
  // Path to the list inside the scene; a case appends the entry's index. For `["Allies", "Empty",
  // "Allies"]` the fault belongs to the repeat, not the first mention, hence "/2".
  const std::string manager = "scenes/Stage.json:/objects/0/components/0/poolRecipes";
  struct Case {
    const char* what;
    std::string recipes;
    std::string extraFile, extraText;
    std::vector<std::string> expected;
  };
  // None of the extra recipe files is listed by the manager, so their expected faults show that
  // the check reads recipes from the directory and not just those a scene uses.
  const std::vector<Case> cases = {
      {"sound", R"(["Allies", "Empty"])", "", "", {}},
      {"listed twice", R"(["Allies", "Empty", "Allies"])", "", "", {manager + "/2"}},
      {"unknown name", R"(["Allies", "Enemies"])", "", "", {manager + "/1"}},
      {"null entry", R"([null])", "", "", {manager + "/0"}},
      {"Static of size 0",
       R"(["Allies"])",
       "assets/PoolRecipe/Fixed.json",
       R"({"startingPoolSize": 0, "poolType": "Static", "poolablePrefab": "Ally"})",
       {"assets/PoolRecipe/Fixed.json:/startingPoolSize"}},
      {"bad type and template",
       R"(["Allies"])",
       "assets/PoolRecipe/Odd.json",
       R"({"startingPoolSize": 1, "poolType": "Huge", "poolablePrefab": "Nobody"})",
       {"assets/PoolRecipe/Odd.json:/poolType", "assets/PoolRecipe/Odd.json:/poolablePrefab"}},
      {"unknown asset type", R"(["Allies"])", "assets/Recipe/A.json", "{}", {"assets/Recipe:"}},
      {"template without a StandardPoolable",
       R"(["Allies"])",
       "assets/PoolRecipe/Rocks.json",
       R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "Rock"})",
       {"assets/PoolRecipe/Rocks.json:/poolablePrefab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps one case's extra file from causing faults in the next.
    TempDataDir dir;
    WriteData(dir, c.recipes);
    if (!c.extraFile.empty()) dir.Write(c.extraFile, c.extraText);
    const std::vector<Problem> problems = CheckData(dir.Path());
    EXPECT_EQ(Where(problems), c.expected);
    for (const Problem& p : problems) EXPECT_FALSE(p.message.empty());
  }
}

// Loading tolerates the bad record and still returns assets; the refusal comes later, when scene 0
// is prepared and its manager needs the recipe.
TEST(RecipeCheck, AManagerUsingAFailedRecipeCannotBeEntered) {
  TempDataDir dir;
  WriteData(dir, R"(["Allies", "Fixed"])");
  dir.Write("assets/PoolRecipe/Fixed.json",
            R"({"startingPoolSize": 0, "poolType": "Static", "poolablePrefab": "Ally"})");
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  ASSERT_TRUE(assets);
  // The list holds one problem: the manager's mention of "Fixed" is not reported as an unknown
  // name on top of the recipe's own fault.
  EXPECT_EQ(Where(problems),
            std::vector<std::string>{"assets/PoolRecipe/Fixed.json:/startingPoolSize"});
  EXPECT_FALSE(assets->Library().Get<PoolRecipe>("Fixed")) << "a failed record is not handed out";
  std::string error;
  EXPECT_FALSE(assets->Prepare(0, error));
  EXPECT_NE(error.find("Fixed"), std::string::npos) << error;
}

TEST(AssetLibrary, RecordsResolveToTheirTemplatesPrototypes) {
  TempDataDir dir;
  WriteData(dir, R"(["Allies"])");
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir.Path(), problems);
  ASSERT_TRUE(assets && problems.empty());
  auto recipe = assets->Library().Get<PoolRecipe>("Allies");
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->AssetName(), "Allies");
  EXPECT_EQ(recipe->startingPoolSize, 2);
  EXPECT_EQ(recipe->poolType, Pool::PoolType::Dynamic);
  // Compares prototype identity, so the recipe's reference and a lookup by name must reach the
  // same object, not equal copies.
  EXPECT_EQ(recipe->poolablePrefab.Prototype(), assets->FindTemplate("Ally").Prototype());
  EXPECT_TRUE(recipe->poolablePrefab);
}

}  // namespace
}  // namespace sky
