// --record and its replay with --input on the real program, headless: a played run replays frame
// for frame into the same trace, a recording's own frame times are the ones a replay steps, and
// the command line's seed wins over a recording's with a word on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

class RecordTest : public testing::Test {
 protected:
  // The exit code of a headless run with `args` on a fresh settings file; its trace is read into
  // `trace` and its error output into `err`.
  int Run(const std::string& args) {
    const std::string path = (dir / "trace.jsonl").string();
    const std::string command =
        std::string(SKYDROP_BINARY) + " --headless --data " + kData + " --settings " +
        (dir / ("settings" + std::to_string(runs++) + ".db")).string() + " --trace " + path + " " +
        args + " >/dev/null 2>" + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    trace = testing_support::ReadTraceFile(path);
    std::ifstream in(dir / "err.txt");
    err.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }
  nlohmann::json Json(const std::string& name) const {
    std::ifstream in(dir / name);
    return nlohmann::json::parse(in, nullptr, false);
  }
  // The trace without the autoplay's own lines, which only a run it plays has.
  std::vector<nlohmann::json> Played() const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : trace)
      if (!line.is_object() || line.value("kind", "") != "autoplay") out.push_back(line);
    return out;
  }

  testing_support::TempDir dir{"skydrop-record"};
  int runs = 0;
  std::vector<nlohmann::json> trace;
  std::string err;
};

TEST_F(RecordTest, ARecordedRunReplaysIntoTheSameTrace) {
  struct Case {
    const char* name;
    std::string args;
    int stage;  // the recording's start stage
  } cases[] = {
      {"the human player, a level from stage 1", "--autoplay human --levels 1 --stage 1 --seed 3",
       1},
      {"the best player, two levels from the boot scene", "--autoplay --levels 2 --seed 5", 0},
      {"frames of another fixed time", "--autoplay human --levels 1 --stage 2 --fixed-dt 0.02", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(c.args + " --record " + File("run.json")), 0) << err;
    const std::vector<nlohmann::json> played = Played();
    int successes = 0;
    for (const nlohmann::json& line : played)
      successes += line.value("name", "") == "GameManager.LevelSuccessEvent";
    ASSERT_GE(successes, 1) << "the recorded run cleared no level";
    const nlohmann::json recording = Json("run.json");
    ASSERT_TRUE(recording.is_object());
    EXPECT_EQ(recording.value("stage", -1), c.stage);
    EXPECT_FALSE(recording["events"].empty());

    // Nothing but the file: its seed, stage, frame time and length are the replay's.
    ASSERT_EQ(Run("--input " + File("run.json")), 0) << err;
    EXPECT_EQ(err.find("may differ"), std::string::npos) << err;
    ASSERT_EQ(Played().size(), played.size());
    EXPECT_TRUE(Played() == played) << "the replay's trace differs from the recorded run's";
  }
}

// A window's frames each take the clock's time and its size may change; the recording keeps both
// and a replay steps those times on a screen of those sizes.
TEST_F(RecordTest, AReplayStepsTheRecordedFrameTimesAndScreenSizes) {
  nlohmann::json script = {
      {"seed", 4}, {"stage", 0}, {"frames", 90}, {"events", nlohmann::json::array()}};
  std::vector<float> dts;
  for (int i = 0; i < 90; ++i) dts.push_back(i % 3 == 0 ? 0.031f : 0.0125f + 0.001f * (i % 7));
  script["dts"] = dts;
  const nlohmann::json sizes = {{30, 1280, 720}, {61, 720, 1280}};
  script["sizes"] = sizes;
  std::ofstream(File("uneven.json")) << script.dump();

  ASSERT_EQ(Run("--input " + File("uneven.json") + " --record " + File("again.json")), 0) << err;
  // The run ends with the recorded frames, and the re-recording keeps their times.
  const nlohmann::json again = Json("again.json");
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again.value("frames", -1), 90);
  EXPECT_FALSE(again.contains("fixedDt"));
  EXPECT_EQ(again["dts"].get<std::vector<float>>(), dts);
  EXPECT_EQ(again["sizes"], sizes);
  // The game's clock in a frame is the sum of the frame times stepped up to it; the boot scene's
  // timed move to the first stage shows it past frame 0.
  double sum = 0;
  std::vector<double> time;
  for (const float dt : dts) time.push_back(sum += dt);
  int checked = 0;
  for (const nlohmann::json& line : trace) {
    const int frame = line.value("frame", -1);
    if (frame < 1 || frame >= 90) continue;
    EXPECT_NEAR(line.value("t", 0.0), time[static_cast<size_t>(frame)], 1e-4) << line;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(RecordTest, TheCommandLineSeedWinsOverTheRecordedOneAndSaysSo) {
  ASSERT_EQ(Run("--autoplay --levels 1 --stage 1 --seed 3 --record " + File("run.json")), 0) << err;
  EXPECT_EQ(Run("--input " + File("run.json") + " --seed 9"), 0) << err;
  EXPECT_NE(err.find("recorded with --seed 3; playing with --seed 9"), std::string::npos) << err;
}

}  // namespace
}  // namespace sky
