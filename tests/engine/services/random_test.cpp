#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace sky {
namespace {

std::vector<float> Draws(Random& random) {
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(random.Range(0, 1000)));
    out.push_back(random.Range(-3.0f, 3.0f));
    out.push_back(random.InsideUnitCircle().x);
    out.push_back(random.InsideUnitSphere().z);
  }
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  Random a(1234);
  Random b(1234);
  Random other(1235);
  const std::vector<float> first = Draws(a);
  EXPECT_EQ(first, Draws(b));
  EXPECT_NE(first, Draws(other));
  a.Seed(1234);
  EXPECT_EQ(first, Draws(a));
}

// Pins the mapping from engine output to values: recorded replays depend on it.
TEST(RandomTest, SequenceIsStableAcrossBuilds) {
  Random random(42);
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(random.Range(0, 100));
  EXPECT_EQ(values, (std::vector<int>{6, 24, 50, 62, 81, 28, 36, 44}));
}

TEST(RandomTest, IntRangeStaysInHalfOpenInterval) {
  struct Case {
    int a, b;
  };
  for (const Case c :
       {Case{0, 10}, Case{-5, 5}, Case{3, 4}, Case{INT_MIN, INT_MAX}, Case{INT_MAX - 1, INT_MAX}}) {
    Random random(7);
    for (int i = 0; i < 2000; ++i) {
      const int v = random.Range(c.a, c.b);
      ASSERT_GE(v, c.a) << c.a << ".." << c.b;
      ASSERT_LT(v, c.b) << c.a << ".." << c.b;
    }
  }
}

TEST(RandomTest, EmptyOrReversedIntRangeReturnsA) {
  Random random(7);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(9, 2), 9);
  EXPECT_EQ(random.Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomTest, IntRangeReachesEveryValue) {
  Random random(11);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(random.Range(-3, 7));
  EXPECT_EQ(seen.size(), 10u);
}

TEST(RandomTest, FloatRangeStaysInClosedInterval) {
  Random random(3);
  float low = 1e9f;
  float high = -1e9f;
  for (int i = 0; i < 5000; ++i) {
    const float v = random.Range(-2.5f, 4.0f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 4.0f);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_LT(low, -2.4f);
  EXPECT_GT(high, 3.9f);
  EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
}

TEST(RandomTest, DiscAndBallPointsAreInsideAndSpread) {
  Random random(99);
  constexpr int kSamples = 20000;
  glm::vec2 discSum(0.0f);
  glm::vec3 ballSum(0.0f);
  int discOuter = 0;
  int ballOuter = 0;
  for (int i = 0; i < kSamples; ++i) {
    const glm::vec2 p = random.InsideUnitCircle();
    const glm::vec3 q = random.InsideUnitSphere();
    ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    ASSERT_LE(glm::length(q), 1.0f + 1e-6f);
    discSum += p;
    ballSum += q;
    if (glm::length(p) > 0.9f) ++discOuter;
    if (glm::length(q) > 0.9f) ++ballOuter;
  }
  EXPECT_LT(glm::length(discSum / float(kSamples)), 0.03f);
  EXPECT_LT(glm::length(ballSum / float(kSamples)), 0.03f);
  // Uniform density: 19% of the disc's area and 27% of the ball's volume lie beyond 0.9.
  EXPECT_NEAR(discOuter / float(kSamples), 0.19f, 0.02f);
  EXPECT_NEAR(ballOuter / float(kSamples), 0.271f, 0.02f);
}

TEST(RandomTest, SphereDirectionsAreUnitAndUniform) {
  Random random(7);
  constexpr int kSamples = 40000;
  glm::vec3 sum(0.0f);
  int octants[8] = {};
  int nearPoles = 0;
  for (int i = 0; i < kSamples; ++i) {
    const glm::vec3 d = random.OnUnitSphere();
    ASSERT_NEAR(glm::length(d), 1.0f, 1e-5f);
    sum += d;
    ++octants[(d.x > 0) | (d.y > 0) << 1 | (d.z > 0) << 2];
    // On a sphere each coordinate is uniform in [-1, 1]: half the directions have |z| > 0.5.
    if (std::abs(d.z) > 0.5f) ++nearPoles;
  }
  EXPECT_LT(glm::length(sum / float(kSamples)), 0.02f);
  for (int n : octants) EXPECT_NEAR(n / float(kSamples), 0.125f, 0.01f);
  EXPECT_NEAR(nearPoles / float(kSamples), 0.5f, 0.015f);
}

}  // namespace
}  // namespace sky
