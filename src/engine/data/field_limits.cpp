#include "engine/data/field_limits.h"

#include <cmath>
#include <cstdio>

namespace sky {

namespace {

// Whole bounds as integers ("16384", not "1.6384e+04"); others as short as they read.
std::string Bound(double v) {
  char text[32];
  if (std::fabs(v) < 1e15 && v == std::floor(v)) {
    std::snprintf(text, sizeof(text), "%.0f", v);
  } else {
    std::snprintf(text, sizeof(text), "%g", v);
  }
  return text;
}

}  // namespace

std::string Limits::Expected(bool integer) const {
  const std::string what = integer ? "an integer" : "a number";
  const bool low = min != -std::numeric_limits<double>::infinity();
  const bool high = max != std::numeric_limits<double>::infinity();
  if (low && high) {
    if (minExclusive) return what + " greater than " + Bound(min) + " and at most " + Bound(max);
    return what + " from " + Bound(min) + " to " + Bound(max);
  }
  if (low)
    return what + (minExclusive ? " greater than " + Bound(min) : " of " + Bound(min) + " or more");
  if (high) return what + " of at most " + Bound(max);
  return what;
}

}  // namespace sky
