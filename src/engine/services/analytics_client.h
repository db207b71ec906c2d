// Stand-in for an analytics service client: progression and design events, each recorded in the
// trace and the settings store's outbox for a future uploader.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace sky {

enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsClient {
 public:
  // Receives each call as its JSON record ({"type", "status" or "id", "value"}).
  using Recorder = std::function<void(const nlohmann::json& record)>;

  void Initialize();
  bool IsInitialized() const { return initialized_; }
  // Levels 2 and 3 are optional; the value recorded is the levels joined with ':'.
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                           std::string_view progression02 = {},
                           std::string_view progression03 = {});
  void AddDesignEvent(std::string_view eventId, float value);

  void SetRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

 private:
  void Record(const nlohmann::json& record);

  bool initialized_ = false;
  Recorder recorder_;
};

}  // namespace sky
