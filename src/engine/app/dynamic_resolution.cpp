#include "engine/app/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

// A probe that fails within this many windows of being made was too dear.
constexpr int kProbeSettles = 2;

}  // namespace

float DynamicResolution::TopScale(float density, float cap) {
  if (!(density > 0) || !(cap > 0) || !std::isfinite(density) || !std::isfinite(cap)) return 1;
  return std::min(1.0f, cap / density);
}

void DynamicResolution::Reset(float top, bool adapting, int samples, bool samplesAdapt) {
  top_ = std::clamp(top, 0.0f, 1.0f);
  adapting_ = adapting;
  samples_ = std::max(samples, 0);
  sampleSteps_ = adapting && samplesAdapt && samples_ > 0 ? 1 : 0;
  step_ = 0;
  filled_ = 0;
  windowSeconds_ = 0;
  windowsWithin_ = 0;
  probeWait_ = kFirstProbeWait;
  sinceProbe_ = -1;
  lastReason_ = {};
}

void DynamicResolution::SetTop(float top) {
  top_ = std::clamp(top, 0.0f, 1.0f);
  filled_ = 0;
  windowSeconds_ = 0;
}

bool DynamicResolution::Feed(float seconds, float budget) {
  if (!adapting_ || !(seconds > 0) || seconds > kStallSeconds || !(budget > 0)) return false;
  window_[static_cast<size_t>(filled_++)] = seconds;
  windowSeconds_ += seconds;
  if (filled_ < kWindow && (filled_ < kFewestFrames || windowSeconds_ < kWindowSeconds))
    return false;
  const int before = step_;
  Judge(budget);
  filled_ = 0;
  windowSeconds_ = 0;
  return step_ != before;
}

void DynamicResolution::Judge(float budget) {
  const auto end = window_.begin() + filled_;
  const auto middle = window_.begin() + filled_ / 2;
  std::nth_element(window_.begin(), middle, end);
  const float median = *middle;
  if (sinceProbe_ >= 0) ++sinceProbe_;
  if (median > budget * kSlowShare) {
    windowsWithin_ = 0;
    if (step_ == kSteps + sampleSteps_) return;
    // A probe up that did not hold waits longer next time; a slowdown long after it is a
    // heavier scene, and the next probe waits as the first did.
    const bool probeFailed = sinceProbe_ >= 0 && sinceProbe_ <= kProbeSettles;
    probeWait_ = probeFailed ? std::min(probeWait_ * 2, kLongestProbeWait) : kFirstProbeWait;
    sinceProbe_ = -1;
    ++step_;
    lastReason_ = "slow";
  } else if (median < budget * kRoomShare) {
    if (step_ == 0 || ++windowsWithin_ < probeWait_) return;
    windowsWithin_ = 0;
    sinceProbe_ = 0;
    --step_;
    lastReason_ = "headroom";
  } else {
    windowsWithin_ = 0;  // near the budget: neither way
  }
}

}  // namespace sky
