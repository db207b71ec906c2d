#include "engine/services/analytics_client.h"

#include <nlohmann/json.hpp>
#include <string>

namespace sky {

namespace {
const char* StatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "start";
}
}  // namespace

void AnalyticsClient::Initialize() {
  initialized_ = true;
  Record({{"type", "init"}});
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                          std::string_view progression02,
                                          std::string_view progression03) {
  std::string value(progression01);
  if (!progression02.empty()) value.append(":").append(progression02);
  if (!progression03.empty()) value.append(":").append(progression03);
  Record({{"type", "progression"}, {"status", StatusName(status)}, {"value", value}});
}

void AnalyticsClient::AddDesignEvent(std::string_view eventId, float value) {
  Record({{"type", "design"}, {"id", eventId}, {"value", value}});
}

void AnalyticsClient::Record(const nlohmann::json& record) {
  if (recorder_) recorder_(record);
}

}  // namespace sky
