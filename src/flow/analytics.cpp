#include "flow/analytics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/data/fields.h"
#include "engine/scene_manager.h"
#include "engine/services/analytics_client.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/services/social_client.h"
#include "engine/world.h"
#include "flow/game_manager.h"

namespace sky {

SKY_REGISTER_COMPONENT(Analytics);

namespace {
constexpr int kFirstStage = 1;

// Shortest text that reads back as the same float ("1.5", "0.25", "3"), like a general format.
std::string GeneralNumber(float value) {
  char text[32];
  // Adds significant digits until the text parses back to the same float: 12.5 gives "1e+01", then
  // "12", then "12.5", which matches. Nine digits are enough for any finite float.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}
}  // namespace

void Analytics::Reflect(Fields& f) {
  Component::Reflect(f);
  // OnInitComplete invokes StartGame by this string, so the two spellings must match.
  f.Method("StartGame", &Analytics::StartGame);
}

void Analytics::OnCreate() {
  MonoSingleton<Analytics>::OnCreate();
  if (!IsStray()) {
    Scenes().KeepAlive(Object());
  } else {
    Log("Duplicate Analytics object. Are you loading EntryScene twice?");
    Destroy(Object());
  }
}

void Analytics::OnStart() {
  // OnCreate has already asked for a duplicate's destruction; without this check it could still
  // run the start-up chain a second time.
  if (IsStray()) return;
  Log("Begin SDK init.");
  // Through a weak handle: the completion may come after this object is gone.
  InitFacebookSDK([self = Ref<Analytics>(this)] {
    if (Analytics* a = self.Get()) a->OnInitComplete();
  });
}

// The callback is used on both paths: handed to Init, or called before this method returns when
// the service is already up.
void Analytics::InitFacebookSDK(std::function<void()> callback) {
  if (!Social().IsInitialized()) {
    Social().Init(std::move(callback));
  } else {
    Log("Facebook is already initialized.");
    if (callback) callback();
  }
}

void Analytics::OnInitComplete() {
  // Scheduled before the check, so the game opens even when the init failed.
  Invoke("StartGame", 0.25f);
  if (!Social().IsInitialized()) Log("Facebook init failed!");
}

void Analytics::StartGame() {
  Reports().Initialize();
  Social().SetAdvertiserTrackingEnabled(true);
  Social().ActivateApp();
  Log("Begin game.");
  int stage = Settings().GetInt(GameManager::lastPlayedStageKey, Scenes().ActiveSceneIndex() + 1);
  const int count = Scenes().SceneCount();
  if (stage <= 0 || stage >= count) {
    // A store from another build (or a damaged one) must not send the game outside the build.
    if (count <= kFirstStage) {
      Log("Stored stage " + std::to_string(stage) + " is not in the build, which has no stage.");
      return;
    }
    Log("Stored stage " + std::to_string(stage) + " is not a stage of the build (" +
        std::to_string(count) + " scenes); opening stage " + std::to_string(kFirstStage) + ".");
    stage = kFirstStage;
  }
  Scenes().LoadScene(stage);
}

void Analytics::OnAppPause(bool paused) {
  // Only a return from pause is reported here; StartGame makes the call for the launch.
  if (paused || !Social().IsInitialized()) return;
  Social().ActivateApp();
  Log("Resume game for FB.");
}

void Analytics::Log(std::string_view msg, sky::Log* fallback) {
  if (Analytics* a = instance.Get()) {
    a->GetWorld().Log().Info("(Analytics) " + std::string(msg));
  } else if (fallback) {
    fallback->Info("(Analytics - Not Initialized) " + std::string(msg));
  }
}

void Analytics::ReportLevel(int index, const char* eventName, const char* description, int success,
                            ProgressionStatus status, const char* logPrefix, sky::Log* fallback) {
  const std::string text = std::to_string(index);
  if (Analytics* a = instance.Get()) {
    AppEventParams params = {{"fb_level", text}, {"fb_description", std::string(description)}};
    if (success >= 0) params.emplace_back("fb_success", success);
    a->Social().LogAppEvent(eventName, params);
    a->Reports().AddProgressionEvent(status, text);
  }
  Log(logPrefix + text, fallback);
}

void Analytics::LevelStarted(int index, sky::Log* fallback) {
  ReportLevel(index, "level_started", "level started", -1, ProgressionStatus::Start,
              "LevelStarted: ", fallback);
}

void Analytics::LevelPassed(int index, sky::Log* fallback) {
  ReportLevel(index, "level_passed", "level passed", 1, ProgressionStatus::Complete,
              "LevelPassed: ", fallback);
}

void Analytics::LevelFailed(int index, sky::Log* fallback) {
  ReportLevel(index, "level_failed", "level failed", 0, ProgressionStatus::Fail,
              "LevelFailed: ", fallback);
}

void Analytics::LogSession(int sceneIndex, std::string_view state, float duration,
                           sky::Log* fallback) {
  const std::string level = std::to_string(sceneIndex);
  const std::string text = "Level: " + level + " - State: " + std::string(state) +
                           " - Duration:" + GeneralNumber(duration);
  if (Analytics* a = instance.Get()) {
    const AppEventParams params = {{"fb_level", level},
                                   {"state", std::string(state)},
                                   {"duration", static_cast<double>(duration)},
                                   {"fb_description", std::string("session duration")}};
    a->Social().LogAppEvent("session", params);
    a->Reports().AddDesignEvent("Session:Level_" + level + ":State_" + std::string(state),
                                duration);
  }
  Log(text, fallback);
}

}  // namespace sky
