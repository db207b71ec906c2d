// The written score: the game's loop parses; a bad bar (here the second) is named with its part
// and token.
#include "engine/audio/music_score.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sky {
namespace {

TEST(MusicScoreTest, TheGameLoopParsesIntoEightStepsABar) {
  std::string error;
  const std::vector<MusicStep> steps = ParseScore(GameMusic(), error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(steps.size(), GameMusic().lead.size() * 8);
  EXPECT_EQ(steps[0].lead, 69);  // A4
  EXPECT_EQ(steps[1].lead, MusicStep::kHold);
  EXPECT_EQ(steps[0].bass, 45);  // A2
  EXPECT_EQ(steps[0].drums, kKick);
}

TEST(MusicScoreTest, BadBarsAreNamed) {
  struct Case {
    std::string lead, bass, drums;
    float bpm;
    std::string message;
  };
  const std::string bar = "A4 - . . . . . .", drums = "khshkhsh";
  const Case cases[] = {
      {"H4 - . . . . . .", bar, drums, 120,
       "lead bar 2: expected a note such as A4 or G#2, '-' or '.', found \"H4\""},
      {bar, "A - . . . . . .", drums, 120,
       "bass bar 2: expected a note such as A4 or G#2, '-' or '.', found \"A\""},
      {bar, "A#44 . . . . . . .", drums, 120, "found \"A#44\""},
      {"A4 - . .", bar, drums, 120, "lead bar 2: expected 8 eighth notes"},
      {bar + " .", bar, drums, 120, "lead bar 2: expected 8 eighth notes"},
      {bar, bar, "khsh", 120, "drums bar 2: expected 8 characters"},
      {bar, bar, "khshkhsq", 120, "drums bar 2: expected k, s, h, x or ., found \"q\""},
      {bar, bar, drums, 0, "bpm: expected a tempo from 40 to 240"},
      {bar, bar, drums, std::nanf(""), "bpm:"},
  };
  for (const Case& c : cases) {
    MusicScore score{c.bpm, {bar, c.lead}, {bar, c.bass}, {drums, c.drums}};
    std::string error;
    EXPECT_TRUE(ParseScore(score, error).empty()) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error << "\n wanted: " << c.message;
  }
  std::string error;
  EXPECT_TRUE(ParseScore(MusicScore{120, {bar}, {}, {drums}}, error).empty());
  EXPECT_NE(error.find("same number of bars"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
