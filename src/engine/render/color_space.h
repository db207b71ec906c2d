// Conversions between gamma-encoded (sRGB) colours, as artists and data write them, and linear
// intensities, which the shaders blend and light in.
#pragma once

#include "engine/scene/math.h"

namespace sky {

// The standard sRGB transfer function on r, g and b; alpha is coverage and stays as it is.
Color LinearFromSrgb(Color c);
Color SrgbFromLinear(Color c);
float LinearFromSrgb(float channel);
float SrgbFromLinear(float channel);

}  // namespace sky
