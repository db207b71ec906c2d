// Haptic pulses: sent to a rumble-capable device where there is one, always recorded in the trace.
#pragma once

#include <functional>

namespace sky {

enum class HapticStrength { Light, Medium };

class Haptics {
 public:
  void Impact(HapticStrength strength);
  // The window's rumble device; none in headless runs.
  void SetDevice(std::function<void(HapticStrength)> device) { device_ = std::move(device); }
  // The trace (or a test) watching every pulse.
  void SetObserver(std::function<void(HapticStrength)> observer) {
    observer_ = std::move(observer);
  }

 private:
  std::function<void(HapticStrength)> device_;
  std::function<void(HapticStrength)> observer_;
};

}  // namespace sky
