// The render scale on the real program, windowed under SDL's offscreen driver (one pixel per
// point): the scale it starts with comes from --render-scale, --max-density or the settings
// store's cap, and is traced once; a run of fixed steps never changes it, and a headless run has
// none.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

TEST(RenderScaleRun, TheStartingScaleComesFromTheOptionsOrTheStoredCap) {
  struct Case {
    const char* what;
    const char* extra;
    int storedCap;  // n_renderDensityCap, 0 for none
    int lines;      // render_scale lines expected
    double scale;
    int width, height;
  } const cases[] = {
      {"by default", "", 0, 1, 1, 240, 400},
      {"a fixed scale", "--render-scale 0.5", 0, 1, 0.5, 120, 200},
      {"a density cap under the window's", "--max-density 0.75", 0, 1, 0.75, 180, 300},
      {"the stored cap", "", 50, 1, 0.5, 120, 200},
      {"the option over the stored cap", "--max-density 1", 50, 1, 1, 240, 400},
      {"a stored cap out of range is not used", "", 5, 1, 1, 240, 400},
      {"headless: nothing drawn", "--headless --render-scale 0.5", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir scratch{"skydrop-render-scale"};
    const std::string settings = (scratch / "settings.db").string();
    if (c.storedCap) {
      Log log;
      std::unique_ptr<SettingsStore> store = SettingsStore::Open(settings, log);
      ASSERT_TRUE(store);
      store->SetInt("n_renderDensityCap", c.storedCap);
    }
    const std::string trace = (scratch / "trace.jsonl").string();
    // Mesa's driver leaks a little at exit, so a sanitized build runs the window without leak
    // detection, as the render tests do.
    const std::string command =
        std::string("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ") +
        SKYDROP_BINARY + " --data " + kData + " --settings " + settings +
        " --fixed-dt 0.0166667 --frames 40 --size 240x400 --msaa 0 " + c.extra + " --trace " +
        trace + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<nlohmann::json> lines;
    bool warned = false;
    for (const nlohmann::json& line : testing_support::ReadTraceFile(trace)) {
      if (!line.is_object()) continue;
      if (line.value("kind", "") == "render_scale") lines.push_back(line);
      if (line.value("kind", "") == "log" && line.value("level", "") == "warning" &&
          line.value("text", "").find("n_renderDensityCap") != std::string::npos)
        warned = true;
    }
    ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
    EXPECT_EQ(warned, c.storedCap == 5) << "a stored cap out of range is said once";
    if (lines.empty()) continue;
    EXPECT_DOUBLE_EQ(lines[0].value("scale", 0.0), c.scale);
    EXPECT_EQ(lines[0].value("width", 0), c.width);
    EXPECT_EQ(lines[0].value("height", 0), c.height);
    EXPECT_EQ(lines[0].value("density", 0.0), 1.0);
    EXPECT_EQ(lines[0].value("reason", ""), "start");
    EXPECT_EQ(lines[0].value("samples", -1), 0);
    EXPECT_EQ(lines[0].value("frame", -1), 0);
  }
}

}  // namespace
}  // namespace sky
