#include "engine/services/social_client.h"

#include <nlohmann/json.hpp>

namespace sky {

void SocialClient::Init(std::function<void()> onInitComplete) {
  Record("sdk.init", {});
  if (outcome_ == InitOutcome::Never) return;
  // A second Init before completion replaces the callback, as only one completion is reported.
  onInitComplete_ = std::move(onInitComplete);
  initPending_ = true;
}

void SocialClient::Pump() {
  if (!initPending_) return;
  initPending_ = false;
  if (outcome_ == InitOutcome::Succeed) initialized_ = true;
  // Moved out first: the callback may call Init again.
  std::function<void()> done = std::move(onInitComplete_);
  onInitComplete_ = nullptr;
  if (done) done();
}

void SocialClient::SetAdvertiserTrackingEnabled(bool enabled) {
  advertiserTracking_ = enabled;
  Record("sdk.set_advertiser_tracking_enabled", {{"enabled", enabled ? 1 : 0}});
}

void SocialClient::ActivateApp() {
  Record("sdk.activate_app", {});
}

void SocialClient::LogAppEvent(std::string_view name, const AppEventParams& params,
                               std::optional<double> valueToSum) {
  Record(name, params, valueToSum);
}

void SocialClient::Record(std::string_view name, const AppEventParams& params,
                          std::optional<double> valueToSum) {
  if (!recorder_) return;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [key, value] : params) {
    nlohmann::json v;
    std::visit([&v](const auto& x) { v = x; }, value);
    list.push_back(nlohmann::json::array({key, v}));
  }
  nlohmann::json record = {{"name", name}, {"params", std::move(list)}};
  if (valueToSum) record["valueToSum"] = *valueToSum;
  recorder_(record);
}

}  // namespace sky
