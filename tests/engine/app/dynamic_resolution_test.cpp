#include "engine/app/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sky {
namespace {

constexpr float kBudget = 1.0f / 60;
constexpr float kSlow = 0.03f;     // a frame nearly twice over, 30 of them within a second
constexpr float kWithin = 0.016f;  // a frame within it

// Feeds `windows` whole windows of frames `seconds` long; how many changes they made.
int Feed(DynamicResolution& d, float seconds, int windows) {
  int changes = 0;
  for (int i = 0; i < windows * DynamicResolution::kWindow; ++i)
    changes += d.Feed(seconds, kBudget) ? 1 : 0;
  return changes;
}

// Whole windows of frames `seconds` long until the scale changes, at most `most`; -1 for none.
int WindowsUntilChange(DynamicResolution& d, float seconds, int most) {
  for (int w = 1; w <= most; ++w)
    if (Feed(d, seconds, 1)) return w;
  return -1;
}

TEST(DynamicResolution, TopScaleKeepsTheDensityUnderTheCap) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float density, cap, expected;
  } const cases[] = {
      {3, 2, 2.0f / 3},
      {2, 2, 1},
      {1, 2, 1},
      {4, 1, 0.25f},
      {2.625f, 2, 2 / 2.625f},
      // Nothing sound to go by: the full window.
      {0, 2, 1},
      {3, 0, 1},
      {nan, 2, 1},
      {3, nan, 1},
      {-1, 2, 1},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(DynamicResolution::TopScale(c.density, c.cap), c.expected)
        << c.density << " at a cap of " << c.cap;
}

// Slow frames lower the scale an eighth of the top at a time, to half of it and no further;
// a window of frames is judged by its median, so a few slow frames among quick ones change
// nothing, and stalls (a load, a hidden page) are not frames at all.
TEST(DynamicResolution, SlowFramesLowerTheScaleInStepsToHalfTheTop) {
  DynamicResolution d;
  d.Reset(0.8f, true);
  EXPECT_FLOAT_EQ(d.Scale(), 0.8f);
  for (int i = 0; i < DynamicResolution::kWindow; ++i)
    EXPECT_FALSE(d.Feed(i % 3 == 0 ? kSlow : kWithin, kBudget));
  EXPECT_EQ(Feed(d, 1.0f, 3), 0) << "a second a frame is a stall";
  EXPECT_FLOAT_EQ(d.Scale(), 0.8f);

  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.7f);
  EXPECT_EQ(d.LastReason(), "slow");
  EXPECT_EQ(Feed(d, kSlow, 10), DynamicResolution::kSteps - 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.4f);

  // A window whose frames are close to the budget moves it neither way.
  EXPECT_EQ(Feed(d, kBudget * 1.2f, 50), 0);
  EXPECT_FLOAT_EQ(d.Scale(), 0.4f);
}

// Runs that must not follow the machine's speed keep their scale whatever the frames say.
TEST(DynamicResolution, AFixedScaleNeverMoves) {
  DynamicResolution d;
  d.Reset(0.5f, false);
  EXPECT_EQ(Feed(d, kSlow, 10), 0);
  EXPECT_EQ(Feed(d, kWithin, 100), 0);
  EXPECT_FLOAT_EQ(d.Scale(), 0.5f);
  // Nonsense intervals and budgets are ignored by an adapting one too.
  d.Reset(1, true);
  for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    for (int i = 0; i < 3 * DynamicResolution::kWindow; ++i) {
      EXPECT_FALSE(d.Feed(bad, kBudget));
      EXPECT_FALSE(d.Feed(kSlow, bad));
    }
  }
  EXPECT_FLOAT_EQ(d.Scale(), 1);
}

// With room to spare the scale climbs back a step after a spell within budget; a step up that is
// at once too slow is taken back and the next try waits twice as long, while a slowdown long
// after a step up (a heavier scene) does not lengthen the wait.
TEST(DynamicResolution, HeadroomRaisesTheScaleAndAFailedProbeWaitsLonger) {
  DynamicResolution d;
  d.Reset(1, true);
  Feed(d, kSlow, 2);
  ASSERT_FLOAT_EQ(d.Scale(), 0.75f);

  const int wait = DynamicResolution::kFirstProbeWait;
  EXPECT_EQ(Feed(d, kWithin, wait - 1), 0);
  EXPECT_EQ(Feed(d, kWithin, 1), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.875f);
  EXPECT_EQ(d.LastReason(), "headroom");

  // The probe is too dear: back down, then twice the wait before the next.
  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.75f);
  EXPECT_EQ(Feed(d, kWithin, 2 * wait - 1), 0);
  EXPECT_EQ(Feed(d, kWithin, 1), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.875f);

  // This one holds; a slowdown much later steps down and leaves the first wait again.
  EXPECT_EQ(Feed(d, kBudget * 1.2f, 20), 0);
  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  EXPECT_EQ(Feed(d, kWithin, wait), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.875f);
  EXPECT_EQ(Feed(d, kWithin, wait), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 1) << "never above the top";
  EXPECT_EQ(Feed(d, kWithin, 100), 0);

  // Each failed probe doubles the wait, up to a bound.
  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  int expected = wait;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(WindowsUntilChange(d, kWithin, 1000), expected) << "probe " << i;
    EXPECT_EQ(Feed(d, kSlow, 1), 1);
    expected = std::min(expected * 2, DynamicResolution::kLongestProbeWait);
  }
}

// At a few frames a second a window closes after a second of them: five frames of 0.2 s
// lower the scale, where 29 quick ones would not yet have been judged.
TEST(DynamicResolution, AFewSlowFramesAreJudgedAfterASecond) {
  DynamicResolution d;
  d.Reset(1, true);
  for (int i = 0; i < DynamicResolution::kFewestFrames - 1; ++i)
    EXPECT_FALSE(d.Feed(0.2f, kBudget));
  EXPECT_TRUE(d.Feed(0.2f, kBudget));
  EXPECT_FLOAT_EQ(d.Scale(), 0.875f);
  // Nor are fewer frames judged, however long: four of a quarter second change nothing.
  d.Reset(1, true);
  for (int i = 0; i < DynamicResolution::kFewestFrames - 1; ++i)
    EXPECT_FALSE(d.Feed(0.25f, kBudget));
  EXPECT_FLOAT_EQ(d.Scale(), 1);
}

// A new density moves the top and keeps the steps taken under it.
TEST(DynamicResolution, ANewTopKeepsTheStepsTaken) {
  DynamicResolution d;
  d.Reset(1, true);
  Feed(d, kSlow, 1);
  d.SetTop(0.5f);
  EXPECT_FLOAT_EQ(d.Scale(), 0.5f * 0.875f);
  EXPECT_FLOAT_EQ(d.Top(), 0.5f);
}

// Samples that may adapt are the first step down and the last one up: the scale only falls once
// they are gone, and they return only after the scale is back at its top, with the same wait
// for headroom as a step of scale.
TEST(DynamicResolution, SamplesGoBeforeTheScaleAndComeBackLast) {
  DynamicResolution d;
  d.Reset(1, true, 4, true);
  EXPECT_EQ(d.Samples(), 4);
  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  EXPECT_EQ(d.Samples(), 0);
  EXPECT_FLOAT_EQ(d.Scale(), 1);
  EXPECT_EQ(d.LastReason(), "slow");
  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.875f);
  EXPECT_EQ(Feed(d, kSlow, 20), DynamicResolution::kSteps - 1);
  EXPECT_FLOAT_EQ(d.Scale(), 0.5f) << "the samples add a step, not a lower floor";

  const int wait = DynamicResolution::kFirstProbeWait;
  for (int step = DynamicResolution::kSteps; step > 0; --step) {
    EXPECT_EQ(WindowsUntilChange(d, kWithin, 1000), wait);
    EXPECT_EQ(d.Samples(), 0) << "still " << step - 1 << " steps of scale to climb";
  }
  EXPECT_FLOAT_EQ(d.Scale(), 1);
  EXPECT_EQ(WindowsUntilChange(d, kWithin, 1000), wait);
  EXPECT_EQ(d.Samples(), 4);
  EXPECT_EQ(d.LastReason(), "headroom");
  // Giving them back was too dear: they go again, and the next try waits twice as long.
  EXPECT_EQ(Feed(d, kSlow, 1), 1);
  EXPECT_EQ(d.Samples(), 0);
  EXPECT_FLOAT_EQ(d.Scale(), 1);
  EXPECT_EQ(WindowsUntilChange(d, kWithin, 1000), 2 * wait);
  EXPECT_EQ(d.Samples(), 4);
  EXPECT_EQ(Feed(d, kWithin, 100), 0) << "never above the top";
}

// Samples a user chose, none to drop, or a run that does not adapt: the samples never move and
// slow frames go straight to the scale.
TEST(DynamicResolution, SamplesThatMayNotAdaptStayAsGiven) {
  struct Case {
    int samples;
    bool samplesAdapt, adapting;
    float scaleAfterOneSlowWindow;
  } const cases[] = {
      {4, false, true, 0.875f},
      {0, true, true, 0.875f},
      {4, true, false, 1},
      {-2, true, true, 0.875f},
  };
  for (const Case& c : cases) {
    DynamicResolution d;
    d.Reset(1, c.adapting, c.samples, c.samplesAdapt);
    const int expected = std::max(c.samples, 0);
    Feed(d, kSlow, 1);
    EXPECT_EQ(d.Samples(), expected) << c.samples << " samples, adapt " << c.samplesAdapt;
    EXPECT_FLOAT_EQ(d.Scale(), c.scaleAfterOneSlowWindow) << c.samples << " samples";
    Feed(d, kSlow, 20);
    Feed(d, kWithin, 500);
    EXPECT_EQ(d.Samples(), expected) << c.samples << " samples, adapt " << c.samplesAdapt;
  }
}

}  // namespace
}  // namespace sky
