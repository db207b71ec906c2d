// Stand-in for a social network's app-event client: initialisation completes on a later frame,
// and every call goes to the trace and the settings store's outbox for a future uploader.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sky {

// A parameter's value: text, integer or floating-point number.
using AppEventValue = std::variant<std::string, int, double>;
// Ordered, so what is sent reads in the order the game built it.
using AppEventParams = std::vector<std::pair<std::string, AppEventValue>>;

class SocialClient {
 public:
  // How the next Init ends: Fail still reports completion but leaves the client uninitialised;
  // Never reports nothing at all.
  enum class InitOutcome { Succeed, Fail, Never };
  // Receives each call as its JSON record ({"name", "params"}).
  using Recorder = std::function<void(const nlohmann::json& record)>;

  bool IsInitialized() const { return initialized_; }
  // The completion runs on the main thread during a later frame's Pump.
  void Init(std::function<void()> onInitComplete);
  void SetAdvertiserTrackingEnabled(bool enabled);
  // The app launch or resume event.
  void ActivateApp();
  void LogAppEvent(std::string_view name, const AppEventParams& params,
                   std::optional<double> valueToSum = std::nullopt);

  // Called by the frame loop once per frame, before any component runs.
  void Pump();

  void SetInitOutcome(InitOutcome outcome) { outcome_ = outcome; }
  // As if an earlier run of the SDK had brought it up already.
  void SetInitialized(bool initialized) { initialized_ = initialized; }
  void SetRecorder(Recorder recorder) { recorder_ = std::move(recorder); }
  bool AdvertiserTrackingEnabled() const { return advertiserTracking_; }

 private:
  void Record(std::string_view name, const AppEventParams& params,
              std::optional<double> valueToSum = std::nullopt);

  InitOutcome outcome_ = InitOutcome::Succeed;
  bool initialized_ = false;
  bool advertiserTracking_ = false;
  bool initPending_ = false;
  std::function<void()> onInitComplete_;
  Recorder recorder_;
};

}  // namespace sky
