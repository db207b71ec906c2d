// Haptic pulses reach both the observer (the trace) and the rumble device.
#include "engine/services/haptics.h"

#include <gtest/gtest.h>

#include <vector>

namespace sky {
namespace {

TEST(HapticsTest, PulseReachesObserverAndDevice) {
  Haptics haptics;
  std::vector<HapticStrength> observed, felt;
  haptics.Impact(HapticStrength::Light);  // nobody listening yet: nothing to reach, no crash
  haptics.SetObserver([&](HapticStrength s) { observed.push_back(s); });
  haptics.SetDevice([&](HapticStrength s) { felt.push_back(s); });
  haptics.Impact(HapticStrength::Light);
  haptics.Impact(HapticStrength::Medium);
  const std::vector<HapticStrength> expected{HapticStrength::Light, HapticStrength::Medium};
  EXPECT_EQ(observed, expected);
  EXPECT_EQ(felt, expected);
}

}  // namespace
}  // namespace sky
