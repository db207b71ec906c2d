// --playable on the real program: the shipped build's sample plays its stage and ends on the
// full-game panel, never entering a later stage or writing a settings file; data without a
// playable build refuses it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kSource = SKYDROP_SOURCE_DIR;

TEST(PlayableRun, TheSampleEndsOnTheFullGamePanelAndKeepsNothing) {
  testing_support::TempDir scratch{"skydrop-playable"};
  const std::string trace = (scratch / "trace.jsonl").string();
  // Where the settings file would go without --playable.
  const std::string command = "XDG_DATA_HOME=" + (scratch / "home").string() + " " +
                              SKYDROP_BINARY + " --headless --playable --autoplay --levels 1" +
                              " --data " + kSource + "/data --trace " + trace + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  int lastScene = -1, fullGame = 0;
  std::string outcome;
  for (const nlohmann::json& line : testing_support::ReadTraceFile(trace)) {
    if (!line.is_object()) continue;
    const std::string kind = line.value("kind", "");
    if (kind == "scene") lastScene = line.value("index", -1);
    if (kind == "autoplay") outcome = line.value("outcome", "");
    if (kind == "full_game") {
      ++fullGame;
      EXPECT_EQ(line.value("url", "").rfind("https://", 0), 0u) << line.dump();
    }
  }
  EXPECT_EQ(outcome, "success");
  EXPECT_EQ(fullGame, 1);
  EXPECT_EQ(lastScene, 1) << "no stage after the sample's";
  EXPECT_FALSE(std::filesystem::exists(scratch / "home")) << "nothing is stored";
}

TEST(PlayableRun, DataWithoutAPlayableBuildIsRefused) {
  const std::string command = std::string(SKYDROP_BINARY) + " --headless --playable --frames 2" +
                              " --data " + kSource + "/tests/fixtures/sandbox 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_TRUE(out);
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, out)) text += buffer;
  const int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
  EXPECT_NE(text.find("has no \"playable\" section"), std::string::npos) << text;
}

}  // namespace
}  // namespace sky
