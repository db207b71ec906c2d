// A curve from float to float: keys of (t, value) with straight lines between them, flat before
// the first key and after the last. Data writes it as its keys, e.g. [[0, 0], [0.5, 1], [1, 0]].
#pragma once

#include <vector>

namespace sky {

struct CurveKey {
  float t = 0;
  float value = 0;
  friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

struct Curve {
  // Sorted by t; equal t is a jump. The loader refuses any other order.
  std::vector<CurveKey> keys{{0, 0}, {1, 1}};

  float Evaluate(float t) const;
  friend bool operator==(const Curve&, const Curve&) = default;
};

}  // namespace sky
