// The render scale and multisampling the window draws the scene with: the top scale that keeps
// the scene at or under a pixel density cap, lowered in steps (to half of it at most) while frames
// come slower than their budget and raised again after a spell of frames within it. Samples that
// may adapt are dropped before the scale is lowered (on a software renderer they cost more than
// pixels) and come back last. It is told measured frame intervals only; each probe up that proves
// too dear makes the next one wait twice as long.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace sky {

class DynamicResolution {
 public:
  // Steps below the top scale: each an eighth of it, down to half.
  static constexpr int kSteps = 4;
  static constexpr float kStepShare = 0.125f;
  // Frames judged together; their median against the budget decides. A window closes after
  // kWindow frames, or sooner once its frames add up to kWindowSeconds (at least kFewestFrames
  // of them), so a slow page is helped within a second or two, not after many.
  static constexpr int kWindow = 30;
  static constexpr int kFewestFrames = 5;
  static constexpr float kWindowSeconds = 1;
  // Slower than this share of the budget is over it, faster than the second one leaves room.
  static constexpr float kSlowShare = 1.25f;
  static constexpr float kRoomShare = 1.1f;
  // Frames longer than this are stalls (a load, a hidden page), not the drawing's cost.
  static constexpr float kStallSeconds = 0.25f;
  // Windows within budget before the first probe up, and the most a failed probe makes it.
  static constexpr int kFirstProbeWait = 4;
  static constexpr int kLongestProbeWait = 64;

  // The scale at a density cap: `cap` pixels per point of a window drawn at `density` pixels per
  // point, never above 1. A density or cap that is not a positive number counts as no cap.
  static float TopScale(float density, float cap);

  // Restarts at `top` (from 0 to 1) with `samples` per pixel; `adapting` false keeps both there
  // whatever the frames say, `samplesAdapt` false keeps the samples (as a user asked them).
  void Reset(float top, bool adapting, int samples = 0, bool samplesAdapt = false);
  // A new top for the same window (its density changed); the steps taken stay.
  void SetTop(float top);
  // One frame's interval against its budget, both in seconds. True when the scale or the samples
  // changed.
  bool Feed(float seconds, float budget);

  float Scale() const {
    return top_ * (1 - kStepShare * static_cast<float>(std::max(step_ - sampleSteps_, 0)));
  }
  // Samples per pixel: none once the first step down is taken, when they may adapt.
  int Samples() const { return step_ > 0 && sampleSteps_ > 0 ? 0 : samples_; }
  float Top() const { return top_; }
  bool Adapting() const { return adapting_; }
  // Why the last change was made: "slow" (lowered) or "headroom" (raised).
  std::string_view LastReason() const { return lastReason_; }

 private:
  void Judge(float budget);

  float top_ = 1;
  bool adapting_ = false;
  int samples_ = 0;
  // 1 when the samples are the first step down, else 0; steps beyond it lower the scale.
  int sampleSteps_ = 0;
  int step_ = 0;
  std::array<float, kWindow> window_{};
  int filled_ = 0;
  float windowSeconds_ = 0;
  int windowsWithin_ = 0;
  int probeWait_ = kFirstProbeWait;
  // Windows judged since the last step up, or -1 before any: a step down soon after one means
  // the probe was too dear.
  int sinceProbe_ = -1;
  std::string_view lastReason_;
};

}  // namespace sky
