#include "engine/app/input_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace sky {
namespace {

TEST(InputScriptTest, BadScriptsNameTheProblem) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 2}, {"frame": 2, "type": "up", "x": 1,)"
       R"( "y": 2}, {"frame": 3, "type": "up", "x": 1, "y": 2}, {"frame": 4, "type": "tap",)"
       R"( "x": 1, "y": 2}])",
       R"(/3/type: expected one of "down", "move", "up", found "tap")"},
      {R"([{"frame": "x", "type": "down", "x": 1, "y": 2}])",
       R"(/0/frame: expected a non-negative integer, found "x")"},
      {R"([{"frame": -1, "type": "down", "x": 1, "y": 2}])",
       "/0/frame: expected a non-negative integer, found -1"},
      {R"([{"frame": 1.5, "type": "down", "x": 1, "y": 2}])",
       "/0/frame: expected a non-negative integer, found 1.5"},
      {R"([{"frame": 1, "type": 3, "x": 1, "y": 2}])", "/0/type: expected one of"},
      {R"([{"frame": 1, "type": "down", "x": "left", "y": 2}])",
       R"(/0/x: expected a number, found "left")"},
      {R"([{"frame": 1, "type": "down", "x": 1}])", R"(/0: missing "y")"},
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 2, "fingr": 0}])", "/0/fingr: unknown key"},
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 2, "a/b": 0}])", "/0/a~1b: unknown key"},
      {R"([7])", "/0: expected an object, found 7"},
      {R"({"frame": 1})", "expected an array of events"},
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 2},])", "malformed JSON at byte 47"},
      {"", "malformed JSON at byte"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos)
        << "script: " << c.text << "\nerror: " << error << "\nwanted: " << c.error;
  }
}

TEST(InputScriptTest, FeedsEventsOnTheirFramesInFileOrder) {
  // Listed out of frame order; frame 5's events must keep their relative order.
  const char* text = R"([
    {"frame": 9, "type": "up", "x": 30, "y": 40},
    {"frame": 5, "type": "down", "x": 10, "y": 20},
    {"frame": 7, "type": "down", "x": 1, "y": 1},
    {"frame": 7, "type": "up", "x": 2, "y": 2},
    {"frame": 5, "type": "move", "x": 11, "y": 21},
    {"frame": 7.0, "type": "down", "x": 3, "y": 3}
  ])";
  std::string error;
  const std::optional<InputScript> script = InputScript::Parse(text, error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->LastFrame(), 9);

  struct Expected {
    bool pressed, held, released;
    glm::vec2 position;
  };
  const Expected expected[] = {
      /*4*/ {false, false, false, {0, 0}},
      /*5*/ {true, true, false, {11, 21}},
      /*6*/ {false, true, false, {11, 21}},
      // Already held at frame 7: the first down is ignored, the up releases, the last down presses.
      /*7*/ {true, true, true, {3, 3}},
      /*8*/ {false, true, false, {3, 3}},
      /*9*/ {false, false, true, {30, 40}},
  };
  Input input;
  for (int64_t frame = 4; frame <= 9; ++frame) {
    input.BeginFrame();
    script->FeedFrame(frame, input);
    const Expected& e = expected[frame - 4];
    EXPECT_EQ(input.Pressed(), e.pressed) << "frame " << frame;
    EXPECT_EQ(input.Held(), e.held) << "frame " << frame;
    EXPECT_EQ(input.Released(), e.released) << "frame " << frame;
    EXPECT_EQ(input.Position(), e.position) << "frame " << frame;
  }
}

TEST(InputScriptTest, LoadFileReportsThePath) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("skydrop-input-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.json").string();
  const std::string bad = (dir / "input.json").string();
  std::ofstream(good) << R"([{"frame": 0, "type": "down", "x": 1, "y": 2}])";
  std::ofstream(bad) << R"([{"frame": 0, "type": "tap", "x": 1, "y": 2}])";

  std::string error;
  const std::optional<InputScript> loaded = InputScript::LoadFile(good, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->Entries().size(), 1u);

  EXPECT_FALSE(InputScript::LoadFile(bad, error));
  EXPECT_EQ(error, bad + R"(: /0/type: expected one of "down", "move", "up", found "tap")");

  const std::string missing = (dir / "missing.json").string();
  EXPECT_FALSE(InputScript::LoadFile(missing, error));
  EXPECT_EQ(error, missing + ": cannot open: No such file or directory");

  std::filesystem::remove_all(dir);
}

TEST(InputScriptTest, HostileScriptsAreRefusedWithAShortMessage) {
  struct Case {
    std::string what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"number too large for a double", R"([{"frame": 1, "type": "down", "x": 1e400, "y": 2}])",
       "malformed JSON at byte 40: number overflow parsing '1e400'"},
      {"duplicate key", R"([{"frame": 1, "type": "down", "x": 1, "y": 2, "x": 3}])",
       "/0/x: duplicate key \"x\""},
      {"nested 100,000 deep", std::string(100000, '[') + std::string(100000, ']'),
       "/0/0/0/0/0/0/0/0: nested deeper than 8 levels"},
      {"deep value in a field",
       R"([{"frame": [[[[[[[[[[]]]]]]]]]], "type": "down", "x": 1, "y": 2}])",
       "nested deeper than 8 levels"},
      {"nested value is named, not dumped",
       R"([{"frame": [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]], "type": "down", "x": 1, "y": 2}])",
       "/0/frame: expected a non-negative integer, found an array of 1 items"},
      {"long string is cut",
       R"([{"frame": ")" + std::string(10000, 'f') + R"(", "type": "down", "x": 1, "y": 2}])",
       "found \"ffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error.substr(0, 400);
    EXPECT_LE(error.size(), 200u) << error.substr(0, 400);
  }
}

TEST(InputScriptTest, LoadFileReadsOnlyRegularFilesOfBoundedSize) {
  testing_support::TempDir dir("skydrop-input");
  const std::string fifo = (dir / "fifo.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir / "big.json").string();
  std::ofstream(big) << "[" << std::string(8u << 20, ' ') << "]";
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {fifo, fifo + ": cannot read a FIFO"},
      {"/dev/zero", "/dev/zero: cannot read a character device"},
      {dir.Path().string(), ": cannot read a directory"},
      {big, big + ": file too large: 8388610 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::LoadFile(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sky
