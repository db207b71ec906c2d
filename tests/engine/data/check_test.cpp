// `skydrop check` on a small broken data directory: every fault reported once, none invented.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

TEST(CheckData, ReportsEveryProblemOfTheDirectoryOnce) {
  const std::vector<Problem> problems =
      CheckData(std::filesystem::path(SKYDROP_SOURCE_DIR) / "tests/fixtures/data/check");
  std::vector<std::string> found;
  for (const Problem& p : problems) found.push_back(p.file + ":" + p.pointer);
  std::sort(found.begin(), found.end());
  // The scene's use of the broken Crate is not a fault of its own: Crate's problem says it.
  const std::vector<std::string> expected = {
      "build.json:/scenes/1",
      "scenes/Stage.json:/objects/1/components/0/theme",
      "scenes/Stage.json:/objects/1/components/1/type",
      "scenes/Unlisted.json:",
      "templates/Crate.json:/components/0/hp",
  };
  EXPECT_EQ(found, expected);
  for (const Problem& p : problems) EXPECT_FALSE(p.message.empty()) << p.ToString();
}

TEST(CheckData, MissingOrBrokenBuildListIsTheOnlyProblem) {
  TempDataDir dir;
  std::vector<Problem> problems = CheckData(dir.Path());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "build.json");
  dir.Write("build.json", R"({"scenes": "Boot"})");
  problems = CheckData(dir.Path());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].ToString(),
            "build.json:/scenes: expected an array of names, found \"Boot\"");
}

}  // namespace
}  // namespace sky::test
