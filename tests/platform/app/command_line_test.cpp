// The program as a player or CI starts it: exit codes and messages of the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../support/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Tests the command line at two levels. Option tables go straight to the parser inside the test
// process, with string streams in place of the terminal, while behaviour that needs real files,
// game data, a window or a signal runs the built program through a shell and reads its exit code
// and merged output. The codes checked are 0 for success, 1 for bad game data, 2 for bad options
// or input, 3 when no window opens and 4 when a run stops before its dump. The fixture gives each
// test its own scratch folder for settings and written files.
struct Result {
  int code;
  std::string output;  // stdout and stderr together
};

// The env text stands in front of the program in the shell command, so it can be a variable
// assignment or a wrapping command such as timeout. The shell splits args at spaces, so paths
// passed in it must not contain any.
Result RunSkydrop(const std::string& args, const std::string& env = "") {
  const std::string command = env + " " + std::string(SKYDROP_BINARY) + " " + args + " 2>&1";
  // The code stays -1 if the shell cannot be started, a value no test expects.
  Result r{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  const int status = pclose(pipe);
  // An exit status exists only after a normal exit; an end by signal is reported as -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class CommandLineTest : public testing::Test {
 protected:
  // Settings go to the scratch folder, so a test run neither reads nor changes the settings of
  // whoever runs it.
  void SetUp() override { settings = "--settings " + (dir / "settings.db").string(); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program is started.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  // Must stay above dir, which refers to the path this object holds.
  testing_support::TempDir scratch{"skydrop-cli"};
  const fs::path& dir = scratch.Path();
  std::string settings;
  const std::string data = std::string("--data ") + SKYDROP_SOURCE_DIR + "/data";
};

TEST_F(CommandLineTest, HeadlessRunOfTheShippedDataExitsCleanly) {
  const Result r = RunSkydrop("--headless --frames 10 " + data + " " + settings);
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST_F(CommandLineTest, BadOptionsAndInputScriptsExitWithTwo) {
  struct Case {
    std::string args;
    std::string message;
  };
  const std::string badScript =
      Write("bad.json", R"([{"frame": 1, "type": "tap", "x": 1, "y": 2}])");
  const std::string brokenScript = Write("broken.json", "[{\"frame\": 1,");
  const Case cases[] = {
      {"--no-such-option", "no-such-option"},
      {"--frames minus", "frames"},
      {"--size 720by1280", "expected WxH"},
      {"--input " + (dir / "missing.json").string(), "missing.json"},
      {"--input " + badScript, "/0/type"},
      {"--input " + brokenScript, "broken.json"},
      // Refused before any byte is read, however endless the device.
      {"--input /dev/zero", "/dev/zero: cannot read a character device"},
      {"--screenshot shot.png", "--at-frame"},
  };
  for (const Case& c : cases) {
    const Result r = RunSkydrop("--headless --frames 1 " + data + " " + settings + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(CommandLineTest, NoGlContextIsOneClearMessageAndExitCodeThree) {
  // SDL's dummy video driver has no OpenGL at all.
  const Result r = RunSkydrop("--frames 2 " + data + " " + settings, "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.code, 3) << r.output;
  EXPECT_NE(r.output.find("cannot open a window"), std::string::npos) << r.output;
  // The message must also name the option that runs without a window.
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, CheckPassesOnTheShippedDataAndNamesTheProblemInABrokenCopy) {
  const Result good = RunSkydrop(std::string("check ") + SKYDROP_SOURCE_DIR + "/data");
  EXPECT_EQ(good.code, 0) << good.output;

  const fs::path copy = dir / "data";
  // Works on a copy so the shipped data stays intact; recursive is needed to bring the subfolders
  // along.
  fs::copy(fs::path(SKYDROP_SOURCE_DIR) / "data", copy, fs::copy_options::recursive);
  // Opening the stream empties the copied scene, so the new text replaces it whole.
  std::ofstream(copy / "scenes" / "Boot.json")
      << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]})";
  const Result bad = RunSkydrop("check " + copy.string());
  // Bad data gives 1, which sets it apart from the 2 of a bad option.
  EXPECT_EQ(bad.code, 1) << bad.output;
  // The place is given as file, colon and path inside the JSON: first object, first component.
  EXPECT_NE(bad.output.find("scenes/Boot.json:/objects/0/components/0"), std::string::npos)
      << bad.output;

  // The game refuses to enter that scene and says why, instead of playing half of it.
  const Result play = RunSkydrop("--headless --frames 2 --data " + copy.string() + " " + settings);
  // Any failure code will do here; what matters is that the run fails and names the component.
  EXPECT_NE(play.code, 0);
  EXPECT_NE(play.output.find("NoSuchComponent"), std::string::npos) << play.output;
}

TEST_F(CommandLineTest, ABadOutlineInLayersJsonFailsTheCheckAndTheStart) {
  const fs::path copy = dir / "data";
  fs::copy(fs::path(SKYDROP_SOURCE_DIR) / "data", copy, fs::copy_options::recursive);
  // Replaces the copied file. The layer entry is given as a number and the last colour component
  // is 2; the error has to point at the colour.
  std::ofstream(copy / "layers.json")
      << R"({"layers": ["Default"], "outlines": [{"layer": 8, "color": [0, 0, 2]}]})";
  const Result bad = RunSkydrop("check " + copy.string());
  EXPECT_EQ(bad.code, 1) << bad.output;
  EXPECT_NE(bad.output.find("layers.json:/outlines/0/color"), std::string::npos) << bad.output;

  // The same broken folder is then played, as a player may never run the check.
  const Result play = RunSkydrop("--headless --frames 2 --data " + copy.string() + " " + settings);
  // The start fails with the same code and the same location as the check, so both report bad
  // layer data alike.
  EXPECT_EQ(play.code, 1) << play.output;
  EXPECT_NE(play.output.find("/outlines/0/color"), std::string::npos) << play.output;
}

}  // namespace
}  // namespace sky
