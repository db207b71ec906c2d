#include "engine/render/color_space.h"

#include <cmath>

namespace sky {

float LinearFromSrgb(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float SrgbFromLinear(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color LinearFromSrgb(Color c) {
  return {LinearFromSrgb(c.r), LinearFromSrgb(c.g), LinearFromSrgb(c.b), c.a};
}

Color SrgbFromLinear(Color c) {
  return {SrgbFromLinear(c.r), SrgbFromLinear(c.g), SrgbFromLinear(c.b), c.a};
}

}  // namespace sky
