// The values a reflected field accepts beyond its type, declared where it is reflected:
// `f("startingPoolSize", startingPoolSize, Range(0, 10000))`. Bounds apply to a number, to each
// component of a vector or colour, and to each element of a list; `MaxItems` caps a list's length.
// Every number is finite whatever the limits say: no float, vector or colour reader takes NaN,
// infinity or a value beyond the float range, so data never holds one.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace sky {

struct Limits {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool minExclusive = false;  // min itself is refused: "greater than 0"
  size_t maxItems = std::numeric_limits<size_t>::max();

  constexpr Limits Min(double v) const {
    Limits l = *this;
    l.min = v;
    l.minExclusive = false;
    return l;
  }
  constexpr Limits Max(double v) const {
    Limits l = *this;
    l.max = v;
    return l;
  }
  constexpr Limits MaxItems(size_t n) const {
    Limits l = *this;
    l.maxItems = n;
    return l;
  }

  constexpr bool BoundsNumbers() const {
    return min != -std::numeric_limits<double>::infinity() ||
           max != std::numeric_limits<double>::infinity();
  }
  constexpr bool CapsItems() const { return maxItems != std::numeric_limits<size_t>::max(); }
  constexpr bool Admits(double v) const {
    return (minExclusive ? v > min : v >= min) && v <= max;  // false for NaN
  }
  // What a message says was expected: "a number from 1 to 16384", "an integer of 0 or more".
  std::string Expected(bool integer) const;
};

constexpr Limits Range(double lo, double hi) {
  return Limits{}.Min(lo).Max(hi);
}
constexpr Limits NonNegative() {
  return Limits{}.Min(0);
}
constexpr Limits Positive() {
  Limits l;
  l.min = 0;
  l.minExclusive = true;
  return l;
}
constexpr Limits MaxItems(size_t n) {
  return Limits{}.MaxItems(n);
}

// Limits for the parts of data every object has, so the loader and the field lists agree.
inline constexpr double kWorldExtent = 1e6;  // positions and offsets in world units
inline constexpr Limits kWorldPosition = Range(-kWorldExtent, kWorldExtent);
inline constexpr Limits kObjectScale = Range(-1e4, 1e4);
inline constexpr Limits kUnitInterval = Range(0, 1);  // colour channels, alphas, fractions

}  // namespace sky
