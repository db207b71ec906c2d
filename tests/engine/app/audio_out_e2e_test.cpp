// --audio-out on the real program, headless: the file holds exactly the run's time of samples,
// the same bytes for the same seed and input, a level played through is heard and never clips,
// the trace is the same with or without it, the effects are panned apart, and a file that
// cannot be made stops the run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace sky {
namespace {

const std::string kData = std::string(SKYDROP_SOURCE_DIR) + "/data";

class AudioOutTest : public testing::Test {
 protected:
  // The exit code of a headless run with `args`; its error output goes to err.txt.
  int Run(const std::string& args) {
    const std::string command = std::string(SKYDROP_BINARY) + " --headless --data " + kData +
                                " --settings " + (scratch / "settings.db").string() + " " + args +
                                " >/dev/null 2>" + (scratch / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<char> Bytes(const std::string& name) {
    std::ifstream in(scratch / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Err() {
    const std::vector<char> b = Bytes("err.txt");
    return {b.begin(), b.end()};
  }

  testing_support::TempDir scratch{"skydrop-audio-out"};
};

TEST_F(AudioOutTest, TheFileHoldsTheRunsTimeAndIsTheSameForTheSameSeed) {
  struct Case {
    int frames;
    float dt;
  };
  for (const Case c : {Case{90, 1.f / 60}, Case{50, 0.013f}}) {
    const std::string args = "--frames " + std::to_string(c.frames) + " --fixed-dt " +
                             std::to_string(c.dt) + " --seed 5 --audio-out ";
    ASSERT_EQ(Run(args + (scratch / "a.wav").string()), 0) << Err();
    ASSERT_EQ(Run(args + (scratch / "b.wav").string()), 0) << Err();
    const std::vector<char> a = Bytes("a.wav"), b = Bytes("b.wav");
    const double seconds = c.frames * static_cast<double>(std::stof(std::to_string(c.dt)));
    EXPECT_EQ(a.size(), 44 + 4 * static_cast<size_t>(std::llround(seconds * 48000)))
        << c.frames << " frames of " << c.dt;
    EXPECT_TRUE(a == b) << "two runs with one seed wrote different files";
  }
}

// The first stage played through by the autoplay: effects and music are heard, the loudest
// moment stays under full scale, and a second run of the same seed writes the same samples for
// the part it plays.
TEST_F(AudioOutTest, APlayedLevelIsHeardNeverClipsAndIsTheSameForTheSameSeed) {
  const std::string level = "--autoplay --levels 1 --stage 1 --seed 3 --audio-out ";
  ASSERT_EQ(Run(level + (scratch / "level.wav").string()), 0) << Err();
  ASSERT_EQ(Run("--frames 1500 " + level + (scratch / "start.wav").string()), 0) << Err();
  const std::vector<char> whole = Bytes("level.wav"), start = Bytes("start.wav");
  ASSERT_GT(whole.size(), start.size());
  ASSERT_GT(start.size(), 44u + 4 * 48000 * 20);  // 25 s of a stereo 16-bit file
  // Past the header, whose sizes differ.
  EXPECT_TRUE(std::equal(start.begin() + 44, start.end(), whole.begin() + 44))
      << "the same seed wrote different samples";

  int peak = 0;
  double squares = 0;
  const size_t samples = (whole.size() - 44) / 2;
  for (size_t i = 0; i < samples; ++i) {
    const auto lo = static_cast<unsigned char>(whole[44 + 2 * i]);
    const auto hi = static_cast<signed char>(whole[45 + 2 * i]);
    const int v = hi * 256 + lo;
    peak = std::max(peak, std::abs(v));
    squares += static_cast<double>(v) * v;
  }
  const double rms = std::sqrt(squares / static_cast<double>(samples));
  // The effects sit where they happen on the screen, so the two channels part ways.
  size_t apart = 0;
  for (size_t i = 44; i + 3 < whole.size(); i += 4)
    apart += whole[i] != whole[i + 2] || whole[i + 1] != whole[i + 3];
  EXPECT_GT(apart, 48000u) << "left and right hold the same samples: nothing is panned";
  EXPECT_LT(peak, 32767) << "the mix reached full scale";
  // The music alone peaks near -11 dBFS; the effects over it reach the limiter.
  EXPECT_GT(peak, 32767 / 2) << "the loudest moment is too quiet to be the effects";
  EXPECT_GT(rms, 32767 / 100.0) << "about -40 dBFS or less: next to silence";
}

// Sound is an output only: the run it records is the run without it, line for line, the
// effects' starts with their pan, level and pitch included.
TEST_F(AudioOutTest, WritingTheFileChangesNothingTheTraceSees) {
  struct Case {
    const char* what;
    std::string args;
    bool effects;  // the run plays effects
  };
  const Case cases[] = {
      {"the menu", "--frames 120 --seed 9", false},
      {"a level played through", "--autoplay --levels 1 --stage 1 --seed 9", true},
  };
  for (const Case& c : cases) {
    const std::string args = c.args + " --trace ";
    std::filesystem::remove(scratch / "settings.db");  // both runs start from no saved settings
    ASSERT_EQ(Run(args + (scratch / "plain.jsonl").string()), 0) << Err();
    std::filesystem::remove(scratch / "settings.db");
    ASSERT_EQ(Run(args + (scratch / "heard.jsonl").string() + " --audio-out " +
                  (scratch / "a.wav").string()),
              0)
        << Err();
    const std::vector<char> plain = Bytes("plain.jsonl");
    EXPECT_GT(plain.size(), 100u) << c.what;
    EXPECT_TRUE(plain == Bytes("heard.jsonl")) << c.what;
    const std::string text(plain.begin(), plain.end());
    EXPECT_EQ(text.find("\"name\":\"punch\",\"pan\":") != std::string::npos, c.effects) << c.what;
  }
}

TEST_F(AudioOutTest, AFileThatCannotBeMadeIsABadCommandLine) {
  EXPECT_EQ(Run("--frames 3 --audio-out " + (scratch / "no/such/dir/a.wav").string()), 2);
  EXPECT_NE(Err().find("bad --audio-out: cannot create"), std::string::npos) << Err();
}

}  // namespace
}  // namespace sky
