// The boot scene's keeper of the two outside services: brings them up, opens the saved stage, and
// reports level starts, passes and failures to both. Lives for the whole run.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/mono_singleton.h"
#include "engine/services/analytics_client.h"

namespace sky {

class Analytics : public MonoSingleton<Analytics> {
 public:
  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnAppPause(bool paused) override;

  // Reports. Without a live instance only the log line is written, to `fallback` when given
  // (the caller's engine log), since there is no boot world to write it to.
  static void LevelStarted(int index, sky::Log* fallback = nullptr);
  static void LevelPassed(int index, sky::Log* fallback = nullptr);
  static void LevelFailed(int index, sky::Log* fallback = nullptr);
  static void LogSession(int sceneIndex, std::string_view state, float duration,
                         sky::Log* fallback = nullptr);

 private:
  static void Log(std::string_view msg, sky::Log* fallback = nullptr);
  // success < 0: the report carries no "fb_success".
  static void ReportLevel(int index, const char* eventName, const char* description, int success,
                          ProgressionStatus status, const char* logPrefix, sky::Log* fallback);
  void InitFacebookSDK(std::function<void()> callback);
  void OnInitComplete();
  void StartGame();
};

}  // namespace sky
