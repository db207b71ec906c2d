#include "engine/data/curve.h"

#include <algorithm>

namespace sky {

float Curve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  // Written so that a NaN t lands on the first key rather than between two.
  if (!(t > keys.front().t)) return keys.front().value;
  if (t >= keys.back().t) return keys.back().value;
  // The first key past t; the one before it is at or below t, so the span is never empty.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float x, const CurveKey& k) { return x < k.t; });
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  const float share = (t - a.t) / (b.t - a.t);
  return a.value + (b.value - a.value) * share;
}

}  // namespace sky
