// The program as a player or CI starts it: exit codes and messages of the command line.
#include "engine/app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string output;  // stdout and stderr together
};

Result RunSkydrop(const std::string& args, const std::string& env = "") {
  const std::string command = env + " " + std::string(SKYDROP_BINARY) + " " + args + " 2>&1";
  Result r{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct Parsed {
  CommandLine line;
  std::string out, err;
};

Parsed Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"skydrop"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  Parsed p{ParseCommandLine(static_cast<int>(argv.size() - 1), argv.data(), out, err), {}, {}};
  p.out = out.str();
  p.err = err.str();
  return p;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "'" + arg + "' ";
  return text;
}

TEST(ParseCommandLineTest, BadValuesExitWithTwoAndNameTheOptionAndTheText) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string whole = "expected a whole number from 0 to ";
  const std::string int64Max = whole + "9223372036854775807, found ";
  const Case cases[] = {
      {{"--fixed-dt", "nan"}, "--fixed-dt: expected seconds from 0.0001 to 1, found \"nan\""},
      {{"--fixed-dt", "inf"}, "--fixed-dt: expected seconds from 0.0001 to 1, found \"inf\""},
      {{"--fixed-dt", "-infinity"}, "found \"-infinity\""},
      {{"--fixed-dt", "0"}, "--fixed-dt: expected seconds"},
      {{"--fixed-dt", "0.5s"}, "found \"0.5s\""},
      {{"--fixed-dt", "+0.5"}, "found \"+0.5\""},
      {{"--fixed-dt", " 0.5"}, "found \" 0.5\""},
      {{"--fixed-dt", "0x1p-4"}, "found \"0x1p-4\""},
      {{"--fixed-dt", "0.5 "}, "found \"0.5 \""},
      {{"--frames", "99999999999999999999"}, "--frames: " + int64Max + "\"99999999999999999999\""},
      {{"--frames", "9223372036854775808"}, "--frames: " + int64Max},
      {{"--frames", "020x"}, "--frames: " + int64Max + "\"020x\""},
      {{"--frames", "-1"}, "--frames: " + int64Max + "\"-1\""},
      {{"--frames", "0x10"}, "found \"0x10\""},
      {{"--frames", "+5"}, "found \"+5\""},
      {{"--frames", " 5"}, "found \" 5\""},
      {{"--frames="}, "--frames"},
      {{"--seed", "18446744073709551616"},
       "--seed: " + whole + "18446744073709551615, found \"18446744073709551616\""},
      {{"--seed", "-1"}, "--seed: " + whole + "18446744073709551615"},
      {{"--stage", "2147483648"}, "--stage: " + whole + "2147483647, found \"2147483648\""},
      {{"--at-frame", "-1"}, "--at-frame: " + int64Max + "\"-1\""},
      {{"--size", "720x1280x"}, "--size: expected WxH such as 720x1280"},
      {{"--size", "+720x1280"}, "found \"+720x1280\""},
      {{"--size", "8193x1280"}, "found \"8193x1280\""},
      {{"--size", "15x1280"}, "found \"15x1280\""},
      {{"--size", "99999999999x1280"}, "found \"99999999999x1280\""},
      {{"--safe-area", "141,0,102"}, "--safe-area: expected T,R,B,L whole pixels"},
      {{"--safe-area", "141,0,102,0,0"}, "found \"141,0,102,0,0\""},
      {{"--safe-area", "141,-1,102,0"}, "found \"141,-1,102,0\""},
      {{"--safe-area", "141,,102,0"}, "found \"141,,102,0\""},
      {{"--size", "720x1280", "--safe-area", "640,0,640,0"}, "part of the 720x1280 screen"},
      {{"--social-init", "maybe"}, "--social-init: expected ok, fail or never, found \"maybe\""},
      // Only counts a GL context offers: 3 is not rounded to 2 or 4.
      {{"--msaa", "3"}, "--msaa: expected 0, 2, 4 or 8, found \"3\""},
      {{"--msaa", "16"}, "--msaa: expected 0, 2, 4 or 8, found \"16\""},
      {{"--msaa", "-4"}, "found \"-4\""},
      {{"--msaa", "4x"}, "found \"4x\""},
      {{"--render-scale", "0.2"},
       "--render-scale: expected a share of the window from 0.25 to 1, found \"0.2\""},
      {{"--render-scale", "1.5"}, "found \"1.5\""},
      {{"--render-scale", "nan"}, "found \"nan\""},
      {{"--max-density", "0"}, "--max-density: expected pixels per point from 0.5 to 8"},
      {{"--max-density", "inf"}, "found \"inf\""},
      {{"check", ""}, "check: expected a data folder, found \"\""},
      {{"--data", ""}, "--data: expected a data folder, found \"\""},
      {{"--input", ""}, "--input: expected a file, found \"\""},
      {{"--trace", ""}, "--trace: expected a file, found \"\""},
      {{"--record", ""}, "--record: expected a file, found \"\""},
      {{"--settings", ""}, "--settings: expected a file, found \"\""},
      {{"--screenshot", "", "--at-frame", "1"}, "--screenshot: expected a file"},
      {{"--screenshot", "shot.png"}, "--screenshot needs --at-frame N"},
      {{"--headless", "--screenshot", "shot.png", "--at-frame", "1"}, "needs a window"},
      {{"--dump", "", "--at-frame", "1"}, "--dump: expected a file, found \"\""},
      {{"--dump", "scene.json"}, "--dump needs --at-frame N"},
      {{"--inspect", ""}, "--inspect: expected an object path, found \"\""},
      {{"--headless", "--audio-out", ""}, "--audio-out: expected a file, found \"\""},
      // A windowed run's sound follows the clock and goes to the device, not a file.
      {{"--audio-out", "mix.wav"}, "--audio-out needs --headless"},
      // A dump the run never reaches: frames count from 0, so 5 frames end with frame 4.
      {{"--frames", "5", "--dump", "scene.json", "--at-frame", "5"},
       "--at-frame: expected a frame before --frames 5 (frames count from 0), found \"5\""},
      // So is a screenshot: the run would end fine without its picture.
      {{"--frames", "3", "--screenshot", "s.png", "--at-frame", "7"},
       "--at-frame: expected a frame before --frames 3 (frames count from 0), found \"7\""},
      {{"--frames", "1", "--frames", "2"}, "--frames"},
      {{"--no-such-option"}, "--no-such-option"},
      // A level count means nothing without the player that plays them; none at all is no run.
      {{"--levels", "2"}, "--levels needs --autoplay"},
      {{"--autoplay", "--levels", "0"}, "--levels: expected a whole number from 1 to 1000000"},
      {{"--autoplay", "--levels", "-1"}, "--levels: expected a whole number from 0 to 1000000"},
      {{"--crowd", "0"}, "--crowd: expected a whole number from 1 to 100000"},
      {{"--crowd", "300", "--autoplay"}, "--crowd and --autoplay cannot be used together"},
      {{"--autoplay", "lazy"},
       "--autoplay: expected best or human (or no value: best), found \"lazy\""},
      // The error is the human player's; the best one aims exactly.
      {{"--autoplay", "--aim-noise", "4"}, "--aim-noise needs --autoplay human"},
      {{"--aim-noise", "4"}, "--aim-noise needs --autoplay human"},
      {{"--autoplay", "human", "--aim-noise", "-1"}, "--aim-noise: expected pixels from 0 to 1000"},
      {{"--autoplay", "human", "--aim-noise", "nan"}, "found \"nan\""},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.line.action, CommandLine::Action::Exit) << Joined(c.args);
    EXPECT_EQ(p.line.exitCode, 2) << Joined(c.args) << "\n" << p.err;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << Joined(c.args) << "\n" << p.err;
    // One problem, one line: the first bad value is the one reported.
    EXPECT_LE(std::count(p.err.begin(), p.err.end(), '\n'), 1) << Joined(c.args) << "\n" << p.err;
  }
}

TEST(ParseCommandLineTest, GoodValuesAreReadExactly) {
  auto play = [](const std::vector<std::string>& args) {
    const Parsed p = Parse(args);
    EXPECT_EQ(p.line.action, CommandLine::Action::Play) << Joined(args) << "\n" << p.err;
    EXPECT_EQ(p.err, "") << Joined(args);
    return p.line.options;
  };
  EXPECT_EQ(play({"--frames", "0"}).frames, 0);
  EXPECT_EQ(play({}).frames, std::nullopt);
  EXPECT_EQ(play({"--frames", "020"}).frames, 20);  // decimal, not octal
  EXPECT_EQ(play({"--frames", "9223372036854775807"}).frames, INT64_MAX);
  EXPECT_EQ(play({"--seed", "0"}).seed, 0u);
  EXPECT_EQ(play({"--seed", "18446744073709551615"}).seed, UINT64_MAX);
  EXPECT_EQ(play({"--seed", "9007199254740993"}).seed, 9007199254740993u);  // not via a double
  EXPECT_EQ(play({"--fixed-dt", "0.0001"}).fixedDt, 0.0001f);
  EXPECT_EQ(play({"--fixed-dt=1"}).fixedDt, 1.0f);
  EXPECT_EQ(play({"--fixed-dt", "25e-3"}).fixedDt, 0.025f);
  EXPECT_EQ(play({"--stage", "3"}).stage, 3);
  EXPECT_FALSE(play({}).autoplay);
  const AppOptions autoplay = play({"--autoplay", "--levels", "3"});
  EXPECT_TRUE(autoplay.autoplay);
  EXPECT_EQ(autoplay.levels, 3);
  EXPECT_EQ(play({"--autoplay"}).levels, std::nullopt);
  // A plain --autoplay is the best player, also before another option or at the end.
  struct PlayerCase {
    std::vector<std::string> args;
    const char* player;
  } players[] = {
      {{"--autoplay"}, "best"},         {{"--autoplay", "--levels", "2"}, "best"},
      {{"--autoplay", "best"}, "best"}, {{"--autoplay", "human", "--levels", "2"}, "human"},
      {{"--autoplay=human"}, "human"},  {{"--levels", "1", "--autoplay", "human"}, "human"},
  };
  for (const PlayerCase& c : players) {
    const AppOptions o = play(c.args);
    EXPECT_TRUE(o.autoplay) << Joined(c.args);
    EXPECT_EQ(o.autoplayPlayer, c.player) << Joined(c.args);
  }
  EXPECT_EQ(play({"--autoplay", "human"}).aimNoise, std::nullopt);
  EXPECT_EQ(play({"--autoplay", "human", "--aim-noise", "0"}).aimNoise, 0.0f);
  EXPECT_EQ(play({"--autoplay", "human", "--aim-noise", "20.5"}).aimNoise, 20.5f);
  EXPECT_EQ(play({"--crowd", "300"}).crowd, 300);
  EXPECT_EQ(play({}).msaa, 4);
  EXPECT_EQ(play({"--msaa", "0"}).msaa, 0);
  EXPECT_EQ(play({"--msaa", "8"}).msaa, 8);
  EXPECT_FALSE(play({}).msaaGiven) << "the default samples may be dropped for speed";
  EXPECT_TRUE(play({"--msaa", "4"}).msaaGiven);
  EXPECT_EQ(play({}).renderScale, std::nullopt);
  EXPECT_EQ(play({}).maxDensity, std::nullopt);
  EXPECT_EQ(play({"--render-scale", "0.25"}).renderScale, 0.25f);
  EXPECT_EQ(play({"--render-scale", "1"}).renderScale, 1.0f);
  EXPECT_EQ(play({"--max-density", "1.5"}).maxDensity, 1.5f);
  EXPECT_EQ(play({}).crowd, std::nullopt);
  EXPECT_EQ(play({}).safeArea, std::nullopt);
  const std::array<int, 4> notch{141, 0, 102, 0};
  EXPECT_EQ(play({"--size", "1170x2532", "--safe-area", "141,0,102,0"}).safeArea, notch);
  const AppOptions sized = play({"--size", "640X480"});
  EXPECT_EQ(sized.width, 640);
  EXPECT_EQ(sized.height, 480);
  const AppOptions shot =
      play({"--screenshot", "s.png", "--at-frame", "0", "--social-init", "fail"});
  EXPECT_EQ(shot.screenshotFile, "s.png");
  EXPECT_EQ(shot.screenshotFrame, 0);
  EXPECT_EQ(shot.socialInit, "fail");
  // One --at-frame serves the screenshot and the dump, headless or not.
  const AppOptions both = play({"--screenshot", "s.png", "--dump", "d.json", "--at-frame", "4"});
  EXPECT_EQ(both.dumpFile, "d.json");
  EXPECT_EQ(both.screenshotFrame, 4);
  EXPECT_EQ(play({"--headless", "--frames", "5", "--dump", "d.json", "--at-frame", "4"}).dumpFile,
            "d.json");
  EXPECT_EQ(play({"--headless", "--audio-out", "mix.wav"}).audioOutFile, "mix.wav");
  EXPECT_EQ(play({"--headless"}).audioOutFile, "");

  // A program may be started with an empty argv; that is a plain run, not a crash.
  std::ostringstream out, err;
  const char* const empty[] = {nullptr};
  EXPECT_EQ(ParseCommandLine(0, empty, out, err).action, CommandLine::Action::Play);

  const Parsed checkDefault = Parse({"check"});
  EXPECT_EQ(checkDefault.line.action, CommandLine::Action::Check);
  EXPECT_EQ(checkDefault.line.checkDir, "");
  const Parsed checkDir = Parse({"check", "some/data"});
  EXPECT_EQ(checkDir.line.action, CommandLine::Action::Check);
  EXPECT_EQ(checkDir.line.checkDir, "some/data");
}

TEST(ParseCommandLineTest, HelpAndVersionExitWithZeroOnOut) {
  const Parsed help = Parse({"--help"});
  EXPECT_EQ(help.line.action, CommandLine::Action::Exit);
  EXPECT_EQ(help.line.exitCode, 0);
  for (const char* option :
       {"--headless",  "--frames",      "--seed",       "--fixed-dt", "--size",
        "--safe-area", "--stage",       "--input",      "--trace",    "--data",
        "--settings",  "--social-init", "--screenshot", "--dump",     "--at-frame",
        "--audio-out", "--autoplay",    "--aim-noise",  "--levels",   "check"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
  const Parsed version = Parse({"--version"});
  EXPECT_EQ(version.line.action, CommandLine::Action::Exit);
  EXPECT_EQ(version.line.exitCode, 0);
  EXPECT_NE(version.out.find("skydrop 0.1"), std::string::npos) << version.out;
}

class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override { settings = "--settings " + (dir / "settings.db").string(); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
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
      // Known only once the file or the data is there.
      {"--trace /dev/full", "/dev/full"},
      {"--dump /dev/full --at-frame 0", "bad --dump: /dev/full: cannot write"},
      {"--dump " + dir.string() + " --at-frame 0", "bad --dump: " + dir.string()},
      {"--stage 9999", "--stage: expected a build index from 0 to"},
      {"--fixed-dt nan", "--fixed-dt"},
      {"--record " + dir.string(), "bad --record: " + dir.string()},
      {"--record /proc/skydrop-none/run.json", "bad --record: /proc/skydrop-none/run.json.tmp"},
  };
  for (const Case& c : cases) {
    const Result r = RunSkydrop("--headless --frames 1 " + data + " " + settings + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(CommandLineTest, HeadlessDumpWritesTheSceneAsTheAskedFrameLeftIt) {
  const fs::path out = dir / "dumps" / "scene.json";
  const Result r =
      RunSkydrop("--headless --frames 4 --at-frame 2 --dump " + out.string() + " --data " +
                 SKYDROP_SOURCE_DIR + "/tests/fixtures/ambiance " + settings);
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(out);
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << "not one JSON document";
  EXPECT_EQ(doc["frame"], 2);
  EXPECT_EQ(doc["scene"]["name"], "Dusk");
  ASSERT_TRUE(doc["objects"].is_array());
  bool ambiance = false;
  for (const nlohmann::json& o : doc["objects"])
    if (o["path"] == "Ambiance")
      ambiance = o["components"][0]["fields"]["horizonShift"].get<float>() == 0.05f;
  EXPECT_TRUE(ambiance) << doc.dump(1);
}

TEST_F(CommandLineTest, ARunStoppedBeforeTheDumpsFrameFailsAndSaysSo) {
  // No --frames: the run goes on until the signal, long before frame 10^9.
  const fs::path out = dir / "scene.json";
  const Result r = RunSkydrop(
      "--headless --at-frame 1000000000 --dump " + out.string() + " " + data + " " + settings,
      "timeout --preserve-status -s TERM 4");
  EXPECT_EQ(r.code, 4) << r.output;
  EXPECT_NE(r.output.find("--dump: the run stopped before frame 1000000000 ended; nothing was "
                          "written to " +
                          out.string()),
            std::string::npos)
      << r.output;
  EXPECT_EQ(fs::file_size(out), 0u);
}

TEST_F(CommandLineTest, NoGlContextIsOneClearMessageAndExitCodeThree) {
  // SDL's dummy video driver has no OpenGL at all.
  const Result r = RunSkydrop("--frames 2 " + data + " " + settings, "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.code, 3) << r.output;
  EXPECT_NE(r.output.find("cannot open a window"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, CheckPassesOnTheShippedDataAndNamesTheProblemInABrokenCopy) {
  const Result good = RunSkydrop(std::string("check ") + SKYDROP_SOURCE_DIR + "/data");
  EXPECT_EQ(good.code, 0) << good.output;

  const fs::path copy = dir / "data";
  fs::copy(fs::path(SKYDROP_SOURCE_DIR) / "data", copy, fs::copy_options::recursive);
  std::ofstream(copy / "scenes" / "Boot.json")
      << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]})";
  const Result bad = RunSkydrop("check " + copy.string());
  EXPECT_EQ(bad.code, 1) << bad.output;
  EXPECT_NE(bad.output.find("scenes/Boot.json:/objects/0/components/0"), std::string::npos)
      << bad.output;

  // The game refuses to enter that scene and says why, instead of playing half of it.
  const Result play = RunSkydrop("--headless --frames 2 --data " + copy.string() + " " + settings);
  EXPECT_NE(play.code, 0);
  EXPECT_NE(play.output.find("NoSuchComponent"), std::string::npos) << play.output;
}

TEST_F(CommandLineTest, ABadOutlineInLayersJsonFailsTheCheckAndTheStart) {
  const fs::path copy = dir / "data";
  fs::copy(fs::path(SKYDROP_SOURCE_DIR) / "data", copy, fs::copy_options::recursive);
  std::ofstream(copy / "layers.json")
      << R"({"layers": ["Default"], "outlines": [{"layer": 8, "color": [0, 0, 2]}]})";
  const Result bad = RunSkydrop("check " + copy.string());
  EXPECT_EQ(bad.code, 1) << bad.output;
  EXPECT_NE(bad.output.find("layers.json:/outlines/0/color"), std::string::npos) << bad.output;

  const Result play = RunSkydrop("--headless --frames 2 --data " + copy.string() + " " + settings);
  EXPECT_EQ(play.code, 1) << play.output;
  EXPECT_NE(play.output.find("/outlines/0/color"), std::string::npos) << play.output;
}

// Values the check refuses in a template or an asset used to be logged while the boot scene ran
// and the run waited on it for ever with exit 0: now nothing is entered and the run exits 1.
TEST_F(CommandLineTest, DataTheCheckRefusesDoesNotStart) {
  struct Case {
    const char* what;
    fs::path file;
    std::string from, to, named;
  };
  const Case cases[] = {
      {"pool size", "assets/PoolRecipe/HitEffect.json", "\"startingPoolSize\": 8",
       "\"startingPoolSize\": 100000000", "HitEffect.json:/startingPoolSize"},
      {"particle count", "templates/HitEffect.json", "\"maxParticles\": 64",
       "\"maxParticles\": 2147483647", "templates/HitEffect.json:/components/0/maxParticles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = dir / "data";
    fs::remove_all(copy);
    fs::copy(fs::path(SKYDROP_SOURCE_DIR) / "data", copy, fs::copy_options::recursive);
    std::string text;
    {
      std::ifstream in(copy / c.file);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.file;
    std::ofstream(copy / c.file) << text.replace(at, c.from.size(), c.to);

    const Result check = RunSkydrop("check " + copy.string());
    EXPECT_EQ(check.code, 1) << check.output;
    const Result play =
        RunSkydrop("--headless --frames 30 --data " + copy.string() + " " + settings);
    EXPECT_EQ(play.code, 1) << play.output;
    EXPECT_NE(play.output.find(c.named), std::string::npos) << play.output;
    EXPECT_NE(play.output.find("cannot start"), std::string::npos) << play.output;
    // The boot scene's first frame would begin the services.
    EXPECT_EQ(play.output.find("Begin SDK init"), std::string::npos) << play.output;
  }
}

}  // namespace
}  // namespace sky
