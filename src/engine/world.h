// The engine root: owns the scene, the engine services and layers, and the scene manager, and
// runs the frame. A test builds one with headless back ends and steps frames with a fixed dt;
// the app adds a window.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/frame_backend.h"
#include "engine/fwd.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_host.h"
#include "engine/scene_manager.h"

namespace sky {

struct WorldOptions {
  uint64_t seed = 0;
  std::string settingsPath = ":memory:";
  bool echoLog = false;  // also print log lines on stderr
};

class World final : private SceneHost {
 public:
  explicit World(const WorldOptions& options = {});
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Every scene object lives here; see Scene.
  sky::Scene& Scene() { return scene_; }
  const sky::Scene& Scene() const { return scene_; }
  // A copy of `original` and its subtree; references inside the subtree point at the copies.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

  // One frame in the fixed order of the frame loop.
  void Step(float dt);
  void NotifyAppPause(bool paused);
  // The app was hidden: game time stops, sound pauses, components hear the pause, and each
  // Step only draws the still scene under a "Tap to resume" prompt until a tap (down and up
  // while held) resumes it. The tap is the prompt's alone; the game never sees it.
  void SuspendUntilTap();
  bool Suspended() const { return suspended_; }
  void SetBackend(FrameBackend* backend);

  // Services.
  Clock& Time() { return scene_.Time(); }
  const Clock& Time() const { return scene_.Time(); }
  sky::Input& Input() const { return *input_; }
  sky::Random& Random() const { return *random_; }
  // Looks only (particles): their own stream, so how many sparks a burst has never shifts
  // play's numbers, and a look can change without changing a run.
  sky::Random& EffectsRandom() const { return *effectsRandom_; }
  sky::SettingsStore& Settings() const { return *settings_; }
  sky::Log& Log() const { return *log_; }
  SceneManager& Scenes() { return scenes_; }
  sky::Physics& Physics() const { return *physics_; }
  sky::Tweens& Tweens() const { return *tweens_; }
  sky::Cameras& Cameras() const { return *cameras_; }
  sky::Graphics& Graphics() const { return *graphics_; }
  sky::UiSystem& Ui() const { return *ui_; }
  sky::Haptics& Haptics() const { return *haptics_; }
  sky::Audio& Audio() const { return *audio_; }
  // The outside services' clients; each call is traced and appended to the settings outbox.
  SocialClient& Social() const { return *social_; }
  AnalyticsClient& Reports() const { return *reports_; }
  // Everything observable goes to the trace once it is set: log lines, settings writes, named
  // events, service calls, scheduled calls, haptics, sounds and scene entries. Null detaches it.
  sky::Trace* Trace() const { return trace_; }
  void SetTrace(sky::Trace* trace);
  void ReplaceSettings(std::unique_ptr<SettingsStore> settings);
  bool CursorVisible() const { return cursorVisible_; }
  // Asks the frame loop to end the run after this frame with exit code `code`; the first ask
  // wins. Runs without a frame loop (tests) only read it back.
  void RequestStop(int code) {
    if (!stopCode_) stopCode_ = code;
  }
  std::optional<int> StopCode() const { return stopCode_; }
  // Marks a moment worth keeping (a level's end): the app writes out what it records of the run
  // after this frame, so a run killed later keeps what came before.
  void RequestCheckpoint() { checkpoint_ = true; }
  // Whether one was marked since the last call.
  bool TakeCheckpoint() { return std::exchange(checkpoint_, false); }
  void SetCursorVisible(bool visible);
  // Sends the player to `url` outside the game (a browser's page or its ad host); traced as
  // "open_url" and logged, and nothing more without a window.
  void OpenUrl(const std::string& url);

 private:
  // What the scene asks of its engine.
  std::function<void(Component&)> FindMethod(Component& target, std::string_view name) override;
  void InvokeRan(const Component& target, std::string_view method) override;
  void Warn(const std::string& line) override;

  // A held frame: input for the resuming tap, the still scene, the canvases and the prompt.
  void StepSuspended();
  void Resume();

  // A service client's call, to the trace and the settings outbox.
  void RecordService(const char* channel, const nlohmann::json& record);

  std::unique_ptr<sky::Log> log_;
  std::unique_ptr<sky::Input> input_;
  std::unique_ptr<sky::Random> random_;
  std::unique_ptr<sky::Random> effectsRandom_;
  std::unique_ptr<sky::SettingsStore> settings_;
  std::unique_ptr<sky::Haptics> haptics_;
  std::unique_ptr<sky::Audio> audio_;
  std::unique_ptr<sky::Graphics> graphics_;
  std::unique_ptr<sky::Physics> physics_;
  std::unique_ptr<sky::Tweens> tweens_;
  std::unique_ptr<sky::Cameras> cameras_;
  std::unique_ptr<sky::UiSystem> ui_;
  std::unique_ptr<SocialClient> social_;
  std::unique_ptr<AnalyticsClient> reports_;
  sky::Trace* trace_ = nullptr;
  FrameBackend* backend_ = nullptr;
  bool cursorVisible_ = true;
  bool suspended_ = false;
  bool resumeTapDown_ = false;  // the resuming tap went down while held
  std::optional<int> stopCode_;
  bool checkpoint_ = false;
  // Declared last: its objects go first, while the services they call still stand.
  sky::Scene scene_;
  SceneManager scenes_;
};

}  // namespace sky
