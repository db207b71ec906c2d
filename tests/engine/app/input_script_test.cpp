#include "engine/app/input_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/app/input_recording.h"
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
      // A recorded run's object: the same events under "events", and what the run was played with.
      {R"({"seed": 1, "events": [{"frame": 1, "type": "tap", "x": 1, "y": 2}]})",
       R"(/events/0/type: expected one of "down", "move", "up", found "tap")"},
      {R"({"events": [{"frame": 1, "type": "up", "x": 1}]})", R"(/events/0: missing "y")"},
      {R"({"events": {}})", "/events: expected an array of events, found {}"},
      {R"({"seed": 1, "stage": 2})", R"(a recorded run's object with "events", found an object)"},
      {R"({"events": [], "sead": 1})", "/sead: unknown key"},
      {R"({"events": [], "seed": -4})", "/seed: expected a whole number from 0 to"},
      {R"({"events": [], "seed": 1.5})", "/seed: expected a whole number from 0 to"},
      {R"({"events": [], "stage": "one"})", R"(/stage: expected a build index)"},
      {R"({"events": [], "frames": -1})", "/frames: expected a non-negative integer, found -1"},
      {R"({"events": [], "size": [720]})", "/size: expected [width, height]"},
      {R"({"events": [], "size": [720, 9000]})", "/size: expected [width, height]"},
      {R"({"events": [], "size": "720x1280"})", "/size: expected [width, height]"},
      {R"({"events": [], "fixedDt": 0})", "/fixedDt: expected seconds above 0 and at most 1"},
      {R"({"events": [], "dts": [0.016, 0.02, -0.01]})",
       "/dts/2: expected seconds above 0 and at most 1, found -0.01"},
      {R"({"events": [], "dts": 0.016})", "/dts: expected an array of each frame's seconds"},
      {R"({"events": [], "sizes": [[5, 720, 1280], [5, 1280, 720]]})",
       "/sizes/1: expected [frame, width, height], frames rising"},
      {R"({"events": [], "sizes": [[5, 720, 8]]})", "/sizes/0: expected [frame, width, height]"},
      {R"({"events": [], "sizes": [[5, 720]]})", "/sizes/0: expected [frame, width, height]"},
      {R"({"events": [], "sizes": {}})", "/sizes: expected an array of [frame, width, height]"},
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

// What a recording writes is read back as the same frames, events, positions and frame times, bit
// for bit, which is what a replay frame for frame needs.
TEST(InputScriptTest, ARecordingReadsBackExactly) {
  struct Case {
    const char* name;
    std::optional<float> fixedDt;
  } cases[] = {{"fixed frames", 1.0f / 60}, {"frames of their own time", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputRecording recording("unused.json", {18446744073709551615u, 3, c.fixedDt});
    const std::vector<PointerEvent> press = {{PointerEventType::Down, {360.1f, 640.3f}},
                                             {PointerEventType::Move, {1.0f / 3, 1e-7f}}};
    const std::vector<PointerEvent> none;
    const std::vector<PointerEvent> lift = {{PointerEventType::Up, {-5.5f, 1280}}};
    const float dts[] = {0.016666668f, 0.1f, 1.0f / 144};
    recording.AddFrame(dts[0], {720, 1280}, press);
    recording.AddFrame(dts[1], {720, 1280}, none);
    recording.AddFrame(dts[2], {1280, 720}, lift);  // the phone turned

    std::string error;
    const std::optional<InputScript> script = InputScript::Parse(recording.Text(), error);
    ASSERT_TRUE(script) << error << "\n" << recording.Text();
    const InputScript::Recorded& r = script->Recording();
    EXPECT_EQ(r.seed, 18446744073709551615u);
    EXPECT_EQ(r.stage, 3);
    EXPECT_EQ(r.size, glm::ivec2(720, 1280));
    EXPECT_EQ(r.frames, 3);
    ASSERT_EQ(r.sizes.size(), 1u);
    EXPECT_EQ(r.sizes[0].frame, 2);
    EXPECT_EQ(r.sizes[0].size, glm::ivec2(1280, 720));
    ASSERT_NE(script->SizeFrom(2), nullptr);
    EXPECT_EQ(*script->SizeFrom(2), glm::ivec2(1280, 720));
    EXPECT_EQ(script->SizeFrom(1), nullptr);
    EXPECT_EQ(r.fixedDt, c.fixedDt);
    if (c.fixedDt) {
      EXPECT_TRUE(r.dts.empty());
    } else {
      EXPECT_EQ(r.dts, std::vector<float>(std::begin(dts), std::end(dts)));
    }
    const std::vector<InputScript::Entry>& e = script->Entries();
    ASSERT_EQ(e.size(), 3u);
    const int64_t frames[] = {0, 0, 2};
    const PointerEvent* events[] = {&press[0], &press[1], &lift[0]};
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_EQ(e[i].frame, frames[i]);
      EXPECT_EQ(e[i].event.type, events[i]->type);
      EXPECT_EQ(e[i].event.position, events[i]->position);
    }
  }
}

// Written whole beside the file and renamed over it; a place that takes no file says so.
TEST(InputScriptTest, ARecordingIsWrittenWholeOrNotAtAll) {
  testing_support::TempDir dir("skydrop-record");
  const std::string path = (dir / "deep" / "run.json").string();
  InputRecording recording(path, {5, 1, 1.0f / 60});
  recording.AddFrame(1.0f / 60, {720, 1280}, {{PointerEventType::Down, {1, 2}}});
  std::string error;
  ASSERT_TRUE(recording.Write(error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::string loadError;
  const std::optional<InputScript> script = InputScript::LoadFile(path, loadError);
  ASSERT_TRUE(script) << loadError;
  EXPECT_EQ(script->Entries().size(), 1u);

  // A folder where the file would go: refused with the reason, the folder left alone.
  const std::string folder = (dir / "taken").string();
  std::filesystem::create_directories(folder);
  InputRecording blocked(folder, {5, 1, std::nullopt});
  EXPECT_FALSE(blocked.Write(error));
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
  InputRecording nowhere("/proc/skydrop-no/run.json", {5, 1, std::nullopt});
  EXPECT_FALSE(nowhere.Write(error));
  EXPECT_NE(error.find("/proc/skydrop-no"), std::string::npos) << error;
}

TEST(InputScriptTest, LoadFileReadsOnlyRegularFilesOfBoundedSize) {
  testing_support::TempDir dir("skydrop-input");
  const std::string fifo = (dir / "fifo.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (dir / "big.json").string();
  std::ofstream(big) << "[" << std::string(32u << 20, ' ') << "]";
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {fifo, fifo + ": cannot read a FIFO"},
      {"/dev/zero", "/dev/zero: cannot read a character device"},
      {dir.Path().string(), ": cannot read a directory"},
      {big, big + ": file too large: 33554434 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::LoadFile(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sky
