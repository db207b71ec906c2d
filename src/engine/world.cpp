#include "engine/world.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/camera/cameras.h"
#include "engine/data/clone.h"
#include "engine/data/fields.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"
#include "engine/scene/event.h"
#include "engine/services/analytics_client.h"
#include "engine/services/haptics.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/services/social_client.h"
#include "engine/services/trace.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_system.h"

namespace sky {

namespace {
// Named events are class members, not the world's, so their raises reach the trace through
// one process-wide hook: the world whose trace was set last.
Trace* eventTrace = nullptr;
void TraceEvent(std::string_view name) {
  if (eventTrace) eventTrace->Record("event", {{"name", name}});
}

// Three decimals are all a listener could tell apart, and keep the lines short.
double Rounded(float v) {
  // Adding zero turns a rounded -0 into 0, so a centred sound reads "pan":0 in the trace.
  return std::round(static_cast<double>(v) * 1000) / 1000 + 0.0;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}
}  // namespace

World::World(const WorldOptions& options)
    : log_(std::make_unique<sky::Log>()),
      input_(std::make_unique<sky::Input>()),
      random_(std::make_unique<sky::Random>(options.seed)),
      effectsRandom_(std::make_unique<sky::Random>(options.seed ^ 0x9e3779b97f4a7c15ull)),
      scene_(this, this),
      scenes_(*this) {
  log_->SetQuiet(!options.echoLog);
  log_->AddListener([this](LogLevel level, std::string_view text) {
    if (trace_) trace_->Record("log", {{"text", text}, {"level", LevelName(level)}});
  });
  ReplaceSettings(SettingsStore::Open(options.settingsPath, *log_));
  haptics_ = std::make_unique<sky::Haptics>();
  haptics_->SetObserver([this](HapticStrength strength) {
    if (trace_)
      trace_->Record("haptic",
                     {{"strength", strength == HapticStrength::Light ? "light" : "medium"}});
  });
  audio_ = std::make_unique<sky::Audio>(options.seed);
  audio_->SetObserver([this](const SoundStart& start) {
    if (trace_)
      trace_->Record("sound", {{"name", start.name},
                               {"pan", Rounded(start.pan)},
                               {"gain", Rounded(start.gain)},
                               {"pitch", Rounded(start.pitch)}});
  });
  graphics_ = std::make_unique<sky::Graphics>();
  physics_ = std::make_unique<sky::Physics>();
  tweens_ = std::make_unique<sky::Tweens>();
  cameras_ = std::make_unique<sky::Cameras>();
  ui_ = std::make_unique<sky::UiSystem>(*log_, *input_, *cameras_, scene_.Time());
  // The settings store may be replaced later, so it is looked up at each call.
  social_ = std::make_unique<SocialClient>();
  social_->SetRecorder([this](const nlohmann::json& record) { RecordService("social", record); });
  reports_ = std::make_unique<AnalyticsClient>();
  reports_->SetRecorder(
      [this](const nlohmann::json& record) { RecordService("analytics", record); });
}

World::~World() {
  // Components say goodbye to the services they use, so they go while those still stand.
  scene_.DestroyAllObjects();
  SetTrace(nullptr);
}

void World::SetTrace(sky::Trace* trace) {
  if (trace_ && eventTrace == trace_) {
    eventTrace = nullptr;
    detail::EventTraceHook() = nullptr;
  }
  trace_ = trace;
  if (trace_) {
    eventTrace = trace_;
    detail::EventTraceHook() = &TraceEvent;
  }
}

void World::ReplaceSettings(std::unique_ptr<SettingsStore> settings) {
  settings_ = std::move(settings);
  if (!settings_) return;
  settings_->onWrite = [this](std::string_view key, int value) {
    if (trace_) trace_->Record("settings", {{"key", key}, {"value", value}});
  };
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent) {
  return CloneObject(original, parent);
}

void World::SetBackend(FrameBackend* backend) {
  backend_ = backend;
  if (backend_) backend_->ShowCursor(cursorVisible_);
}

void World::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  if (backend_) backend_->ShowCursor(visible);
}

void World::OpenUrl(const std::string& url) {
  log_->Info("open: " + url);
  if (trace_) trace_->Record("open_url", {{"url", url}});
  if (backend_) backend_->OpenUrl(url);
}

// The frame's order, written down once.
void World::Step(float dt) {
  if (suspended_) {
    StepSuspended();
    return;
  }
  Clock& clock = scene_.Time();
  clock.Advance(dt);
  if (trace_) trace_->SetClock(clock.FrameCount(), clock.Time());

  input_->BeginFrame();
  if (backend_) backend_->PollInput(*input_);
  ui_->ProcessInput(*input_);
  social_->Pump();
  // The last frame's own draws go only now, so a held world still shows them.
  graphics_->EndFrame();
  physics_->Step(dt);
  scene_.RunStarts();
  scene_.RunUpdates();
  scene_.RunScheduled();
  tweens_->Step(dt);
  scene_.RunLateUpdates();
  cameras_->Step(dt);
  if (backend_) backend_->Render(*this);
  if (backend_) backend_->BeginGui();
  ui_->BeginGui();
  scene_.RunGui();
  if (backend_) backend_->DrawTools(*this);
  ui_->EndGui();
  if (backend_) backend_->EndGui();
  audio_->EndFrame(dt);
  scene_.ProcessDestroyQueue();
  scenes_.PerformPendingLoad();
  // Settings writes a busy or full file could not take are retried between frames.
  if (settings_) settings_->Flush();
}

void World::NotifyAppPause(bool paused) {
  scene_.NotifyAppPause(paused);
}

void World::SuspendUntilTap() {
  if (suspended_) return;
  suspended_ = true;
  resumeTapDown_ = false;
  input_->HoldQueued(true);
  if (trace_) trace_->Record("pause", {{"paused", true}});
  audio_->SetDevicePaused(true);
  NotifyAppPause(true);
}

void World::Resume() {
  suspended_ = false;
  input_->HoldQueued(false);
  if (trace_) trace_->Record("pause", {{"paused", false}});
  audio_->SetDevicePaused(false);
  NotifyAppPause(false);
}

// No clock, physics, updates, routines, tweens or queued calls: nothing of play moves. The
// scene is drawn as it stands, which also repaints it after the window lost its picture.
void World::StepSuspended() {
  input_->BeginFrame();
  if (backend_) backend_->PollInput(*input_);
  if (input_->Pressed()) resumeTapDown_ = true;
  if (backend_) backend_->Render(*this);
  if (backend_) backend_->BeginGui();
  ui_->BeginGui();
  ui_->DrawScreenPrompt("Tap to resume");
  ui_->EndGui();
  if (backend_) backend_->EndGui();
  if (resumeTapDown_ && input_->Released()) Resume();
}

void World::RecordService(const char* channel, const nlohmann::json& record) {
  if (trace_) trace_->Record(channel, record);
  if (settings_) settings_->AppendOutbox(channel, record.dump());
}

std::function<void(Component&)> World::FindMethod(Component& target, std::string_view name) {
  return sky::FindMethod(target, name);
}

void World::InvokeRan(const Component& target, std::string_view method) {
  if (trace_) trace_->Record("invoke", {{"name", target.Type().name + "." + std::string(method)}});
}

void World::Warn(const std::string& line) {
  log_->Warn(line);
}

}  // namespace sky
