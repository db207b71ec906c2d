// Where the crowd workload puts its figures: a 32-bit LCG drawn in a fixed order, points in two
// discs. Shared by bench/crowd and the test that pins its check values.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/scene/math.h"

namespace sky::crowd {

class Lcg {
 public:
  // In [0, 1), computed in double.
  double Draw() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ / 4294967296.0;
  }

 private:
  uint32_t state_ = 12345;
};

inline Vec3 PointInDisc(Lcg& rng, double cx, double cz, double radius) {
  const double u1 = rng.Draw();
  const double u2 = rng.Draw();
  const double r = radius * std::sqrt(u1);
  const double th = 2 * std::numbers::pi * u2;
  return {static_cast<float>(cx + r * std::cos(th)), 0, static_cast<float>(cz + r * std::sin(th))};
}

// All allies first, then all enemies, from one generator.
struct Placement {
  std::vector<Vec3> allies;
  std::vector<Vec3> enemies;
};

inline Placement PlaceCrowd(int allies, int enemies) {
  Placement p;
  Lcg rng;
  for (int i = 0; i < allies; ++i) p.allies.push_back(PointInDisc(rng, 0, 0, 20));
  for (int i = 0; i < enemies; ++i) p.enemies.push_back(PointInDisc(rng, 0, 30, 10));
  return p;
}

}  // namespace sky::crowd
