// Floats as the data files write them. The browser build's standard library cannot write floats
// with to_chars, so it works the same value out with printf; here both ways run side by side.
#include "engine/data/shortest_decimal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace sky {
namespace {

float FromBits(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(ShortestDecimalTest, WritesTheDecimalTheDataWasWrittenIn) {
  const struct {
    float f;
    double written;
  } cases[] = {{3.2f, 3.2},
               {0.1f, 0.1},
               {-2.5f, -2.5},
               {1e-3f, 1e-3},
               {100.0f, 100.0},
               {1.0f / 3, 0.33333334},
               {FLT_MAX, 3.4028235e38},
               {FLT_MIN, 1.1754944e-38},
               {FromBits(1), 1e-45},
               {16777217.0f, 16777216.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortestDecimal(c.f), c.written) << c.f;
    EXPECT_EQ(ShortestDecimalByPrintf(c.f), c.written) << c.f;
  }
  EXPECT_TRUE(std::signbit(ShortestDecimalByPrintf(-0.0f)));
  EXPECT_TRUE(std::isnan(ShortestDecimalByPrintf(NAN)));
  EXPECT_EQ(ShortestDecimalByPrintf(-INFINITY), -INFINITY);
}

// Where the two could part: at powers of two (a float's interval is lopsided there, so the
// nearest decimal of the shortest length can miss it), whole floats too big for every digit to
// count (to_chars writes them whole when that is no longer), and any float at all.
TEST(ShortestDecimalTest, PrintfGivesWhatToCharsGivesOnEveryKindOfFloat) {
  std::vector<float> floats;
  for (uint32_t exponent = 0; exponent < 255; ++exponent)
    for (const uint32_t mantissa : {0u, 1u, 2u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu})
      for (const uint32_t sign : {0u, 1u})
        floats.push_back(FromBits(sign << 31 | exponent << 23 | mantissa));
  for (int i = -1000; i <= 1000; ++i) floats.push_back(static_cast<float>(i) * 0.1f);
  std::mt19937 random(7);
  while (floats.size() < 25000) {
    const float f = FromBits(static_cast<uint32_t>(random()));
    if (std::isfinite(f)) floats.push_back(f);
  }
  int differ = 0;
  for (const float f : floats) {
    const double byPrintf = ShortestDecimalByPrintf(f);
    if (byPrintf == ShortestDecimal(f) && static_cast<float>(byPrintf) == f) continue;
    if (++differ <= 5)
      ADD_FAILURE() << "float " << f << " (" << std::hexfloat << f << "): to_chars "
                    << ShortestDecimal(f) << ", printf " << byPrintf;
  }
  EXPECT_EQ(differ, 0) << "of " << floats.size();
}

}  // namespace
}  // namespace sky
