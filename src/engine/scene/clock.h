// Frame time: the current frame's delta, the time since start, the frame count and the frame
// rate the game asks for.
#pragma once

#include <cstdint>

namespace sky {

class Clock {
 public:
  float DeltaTime() const { return deltaTime_; }
  // Seconds since the engine started, summed in double so long runs do not drift.
  double Time() const { return time_; }
  int64_t FrameCount() const { return frame_; }

  // -1 lets the platform choose (vsync); the windowed loop sleeps to hold any positive value.
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Called by the engine at the start of each frame.
  void Advance(float dt) {
    if (started_) ++frame_;
    started_ = true;
    deltaTime_ = dt;
    time_ += dt;
  }

 private:
  float deltaTime_ = 0;
  double time_ = 0;
  int64_t frame_ = 0;
  int targetFrameRate_ = -1;
  bool started_ = false;
};

}  // namespace sky
