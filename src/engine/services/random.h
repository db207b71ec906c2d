// A seeded random source for game code. The number mapping is our own rather than
// std::uniform_*_distribution, so a seed gives the same sequence with every standard library.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <random>

namespace sky {

class Random {
 public:
  explicit Random(uint64_t seed = 0) : engine_(seed) {}

  void Seed(uint64_t seed) { engine_.seed(seed); }

  // Uniform in [a, b); returns a when b <= a.
  int Range(int a, int b);
  // Uniform in [a, b], both ends included.
  float Range(float a, float b);
  // Uniform over the unit disc / unit ball (boundary included).
  glm::vec2 InsideUnitCircle();
  glm::vec3 InsideUnitSphere();
  // A uniform direction (unit length), cheaper than normalising InsideUnitSphere: one draw of
  // the engine per try instead of three. Its own sequence, not InsideUnitSphere's.
  glm::vec3 OnUnitSphere();

 private:
  // Uniform in [0, 1], 24 bits, so every value is exact in a float.
  float Unit();

  std::mt19937_64 engine_;
};

}  // namespace sky
