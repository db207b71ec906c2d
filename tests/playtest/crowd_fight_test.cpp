// --crowd N on the real program: the level starts by itself, one group of N allies (never more
// than a group may hold) is fired at the first platform, lands whole and clears it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky::test {
namespace {

TEST(CrowdFightRun, OneGroupOfTheAskedSizeLandsAndClearsThePlatform) {
  struct Case {
    int asked;
    int fired;
  } cases[] = {{40, 40}, {300, 300}, {5000, 300}};  // a group holds 300 at most
  testing_support::TempDir dir{"skydrop-crowd"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::string trace = (dir.Path() / "trace.jsonl").string();
    const std::string command = std::string(SKYDROP_BINARY) + " --headless --stage 1 --seed 3" +
                                " --data " + SKYDROP_SOURCE_DIR +
                                "/data --settings :memory:" + " --frames 1500 --crowd " +
                                std::to_string(c.asked) + " --trace " + trace + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int crowd = -1, landed = -1, cleared = -1;
    for (const nlohmann::json& line : testing_support::ReadTraceFile(trace)) {
      if (!line.is_object()) continue;
      const std::string kind = line.value("kind", "");
      if (kind == "crowd" && crowd < 0) {
        crowd = line.value("frame", 0);
        EXPECT_EQ(line.value("allies", 0), c.fired);
        EXPECT_EQ(line.value("enemies", 0), 15);
      }
      if (kind == "landing" && crowd >= 0 && landed < 0) {
        landed = line.value("frame", 0);
        // Gates on the way may add some, never past the cap.
        EXPECT_GE(line.value("allies", 0), c.fired);
        EXPECT_LE(line.value("allies", 0), 300);
      }
      if (line.value("name", "") == "PlatformController.PlatformClearedEvent" && landed >= 0)
        cleared = line.value("frame", 0);
    }
    EXPECT_GE(crowd, 0) << "no crowd line";
    EXPECT_GT(landed, crowd) << "the group never landed";
    EXPECT_GT(cleared, landed) << "the platform was not cleared";
  }
}

}  // namespace
}  // namespace sky::test
