// --safe-area on the real program: the menu's mute button moves inside the insets, so one tap
// under the notch strip's edge toggles the sound with the insets and starts the level without
// them (the start button fills the screen under the mute button).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

TEST(SafeAreaRun, TheMenuMuteButtonFollowsTheInsetsGiven) {
  struct Case {
    const char* what;
    const char* extra;
    bool muteToggled;
    bool levelStarted;
  } cases[] = {
      // 720x1280 less a 300-pixel top inset fits the reference at 980/1280 pixels per unit: the
      // button's box runs from about 318 to 392 pixels down.
      {"with a notch", "--safe-area 300,0,0,0", true, false},
      {"without", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir scratch{"skydrop-safe-area"};
    {
      std::ofstream taps(scratch / "taps.json");
      taps << R"([{"frame": 20, "type": "down", "x": 665, "y": 355},
                  {"frame": 21, "type": "up", "x": 665, "y": 355}])";
    }
    const std::string command = std::string(SKYDROP_BINARY) + " --headless --data " + kData +
                                " --settings " + (scratch / "settings.db").string() +
                                " --stage 1 --frames 60 --size 720x1280 " + c.extra + " --input " +
                                (scratch / "taps.json").string() + " --trace " +
                                (scratch / "trace.jsonl").string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    bool toggled = false, started = false;
    for (const nlohmann::json& line : testing_support::ReadTraceFile(scratch / "trace.jsonl")) {
      if (!line.is_object()) continue;
      if (line.value("kind", "") == "settings" && line.value("key", "") == "n_soundMuted")
        toggled = true;
      if (line.value("kind", "") == "event" &&
          line.value("name", "") == "GameManager.LevelStartedEvent")
        started = true;
    }
    EXPECT_EQ(toggled, c.muteToggled);
    EXPECT_EQ(started, c.levelStarted);
  }
}

}  // namespace
}  // namespace sky
