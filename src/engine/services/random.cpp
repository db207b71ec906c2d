#include "engine/services/random.h"

#include <algorithm>
#include <cmath>

namespace sky {

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // The width may exceed INT_MAX, so work in 64-bit unsigned arithmetic.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Reject the top partial block so every value in the span is equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int>(a + static_cast<int64_t>(draw % span));
}

float Random::Unit() {
  constexpr float kScale = 1.0f / static_cast<float>((1u << 24) - 1);
  return static_cast<float>(engine_() >> 40) * kScale;
}

float Random::Range(float a, float b) {
  const float u = Unit();
  if (u >= 1.0f) return b;
  const float value = a + (b - a) * u;
  // Rounding in a + (b - a) * u can land just outside the interval.
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

glm::vec2 Random::InsideUnitCircle() {
  // Rejection from the enclosing square keeps the density uniform (about 1.27 draws a point).
  for (;;) {
    // Separate statements: argument evaluation order is unspecified, and the sequence must not
    // depend on the compiler.
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const glm::vec2 p(x, y);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 Random::InsideUnitSphere() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float z = Range(-1.0f, 1.0f);
    const glm::vec3 p(x, y, z);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 Random::OnUnitSphere() {
  // Three 21-bit coordinates from one 64-bit draw, each uniform in [-1, 1]; points outside the
  // ball (or too near its centre to give a direction) are drawn again, about 1.9 draws a point.
  constexpr uint64_t kMask = (uint64_t{1} << 21) - 1;
  constexpr float kScale = 2.0f / static_cast<float>(kMask);
  for (;;) {
    const uint64_t draw = engine_();
    const glm::vec3 p(static_cast<float>(draw & kMask) * kScale - 1.0f,
                      static_cast<float>((draw >> 21) & kMask) * kScale - 1.0f,
                      static_cast<float>((draw >> 42) & kMask) * kScale - 1.0f);
    const float d2 = glm::dot(p, p);
    if (d2 <= 1.0f && d2 > 1e-6f) return p / std::sqrt(d2);
  }
}

}  // namespace sky
