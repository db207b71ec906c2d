// The crowd benchmark's placement reproduces the workload's check values.
#include "../../../bench/crowd_placement.h"

#include <gtest/gtest.h>

namespace sky::crowd {
namespace {

TEST(CrowdPlacement, MatchesTheWorkloadCheckValues) {
  const Placement p = PlaceCrowd(100, 30);
  auto expectNear = [](Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 5e-5);
    EXPECT_EQ(got.y, 0);
    EXPECT_NEAR(got.z, want.z, 5e-5);
  };
  expectNear(p.allies[0], {2.8413f, 0, 0.2965f});
  expectNear(p.allies[99], {16.5598f, 0, 11.0374f});
  expectNear(p.enemies[0], {-3.7010f, 0, 33.2415f});
}

}  // namespace
}  // namespace sky::crowd
