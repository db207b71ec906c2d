// The engine: owns every scene object, the engine services and the frame loop. A test builds one
// with headless back ends and steps frames with a fixed dt; the app adds a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/clock.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"

namespace sky {

class Input;
class Random;
class SettingsStore;
class Log;
class Trace;
class Physics;
class Tweens;
class Cameras;
class Graphics;
class UiSystem;
class Haptics;
class SocialClient;
class AnalyticsClient;

struct WorldOptions {
  uint64_t seed = 0;
  std::string settingsPath = ":memory:";
  bool echoLog = false;  // also print log lines on stderr
};

// What a platform adds to a frame: the window's input, drawing and GUI. Headless runs use none.
class FrameBackend {
 public:
  virtual ~FrameBackend() = default;
  virtual void PollInput(Input& /*input*/) {}
  virtual void Render(World& /*world*/) {}
  virtual void BeginGui() {}
  virtual void EndGui() {}
};

class World {
 public:
  explicit World(const WorldOptions& options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects. A new object is a root of the active scene unless given a parent.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Destruction waits for the end of the frame (or `delay` seconds); the object works until then.
  void Destroy(SceneObject& object, float delay = 0);
  // A copy of `original` and its subtree; references inside the subtree point at the copies.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  std::span<SceneObject* const> Roots() const { return roots_; }
  // By path from a root, e.g. "Level/Platforms"; prototypes and hidden objects are not found.
  SceneObject* Find(std::string_view path) const;

  // Objects created while a batch is open get their creation notifications when it closes, all
  // of them before any first frame: that is how a scene or a clone comes to life at once.
  class CreationBatch {
   public:
    explicit CreationBatch(World& world);
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    World& world_;
  };

  // Parent of template prototypes: inactive, kept alive, invisible to scene queries.
  SceneObject& PrototypeRoot();

  // One frame in the fixed order of the frame loop.
  void Step(float dt);
  void NotifyAppPause(bool paused);
  void SetBackend(FrameBackend* backend) { backend_ = backend; }

  // Services.
  Clock& Time() { return clock_; }
  const Clock& Time() const { return clock_; }
  sky::Input& Input() const { return *input_; }
  sky::Random& Random() const { return *random_; }
  sky::SettingsStore& Settings() const { return *settings_; }
  sky::Log& Log() const { return *log_; }
  SceneManager& Scenes() { return scenes_; }
  sky::Physics& Physics() const { return *physics_; }
  sky::Tweens& Tweens() const { return *tweens_; }
  sky::Cameras& Cameras() const { return *cameras_; }
  sky::Graphics& Graphics() const { return *graphics_; }
  sky::UiSystem& Ui() const { return *ui_; }
  sky::Haptics& Haptics() const { return *haptics_; }
  // The outside services' clients; each call is traced and appended to the settings outbox.
  SocialClient& Social() const { return *social_; }
  AnalyticsClient& GameAnalytics() const { return *gameAnalytics_; }
  sky::Trace* Trace() const { return trace_; }
  void SetTrace(sky::Trace* trace) { trace_ = trace; }
  void ReplaceSettings(std::unique_ptr<SettingsStore> settings);
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Routines and scheduled calls; components reach these through their own methods.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  void Invoke(Component& target, std::string_view method, float delay);
  void CancelInvoke(const Component& target, std::string_view method);  // empty: all of them
  bool IsInvoking(const Component& target, std::string_view method) const;

  size_t ObjectCount() const { return objectCount_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class SceneManager;

  struct RoutineEntry {
    uint64_t id = 0;
    Routine::Handle frame;
    Ref<Component> owner;
    double resumeAt = 0;
    int64_t readyFrame = 0;
    bool stopped = false;
  };
  struct InvokeEntry {
    Ref<Component> target;
    std::string method;
    double dueAt = 0;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<SceneObject> object;
    double dueAt = 0;
  };

  // Brings a component's notifications in line with its object's state.
  void Refresh(Component& c);
  void RefreshTree(SceneObject& root);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void ObjectAdded(SceneObject& o);
  void RootAdded(SceneObject& o);
  void RootRemoved(SceneObject& o);

  // A service client's call, to the trace and the settings outbox.
  void RecordService(const char* channel, const nlohmann::json& record);
  void RunStarts();
  void RunPass(int list, void (Component::*hook)());
  void RunScheduled();
  bool ResumeIfDue(RoutineEntry& r);
  void AfterStep(RoutineEntry& r);
  void ReapRoutines();
  void ProcessDestroyQueue();
  void DestroyNow(SceneObject& object);
  void DestroyTree(SceneObject& object);
  void DestroyAllObjects();
  void Compact();
  void UnloadScene();

  Clock clock_;
  std::unique_ptr<sky::Log> log_;
  std::unique_ptr<sky::Input> input_;
  std::unique_ptr<sky::Random> random_;
  std::unique_ptr<sky::SettingsStore> settings_;
  std::unique_ptr<sky::Haptics> haptics_;
  std::unique_ptr<sky::Graphics> graphics_;
  std::unique_ptr<sky::Physics> physics_;
  std::unique_ptr<sky::Tweens> tweens_;
  std::unique_ptr<sky::Cameras> cameras_;
  std::unique_ptr<sky::UiSystem> ui_;
  std::unique_ptr<SocialClient> social_;
  std::unique_ptr<AnalyticsClient> gameAnalytics_;
  sky::Trace* trace_ = nullptr;
  FrameBackend* backend_ = nullptr;
  SceneManager scenes_;
  bool cursorVisible_ = true;

  std::vector<SceneObject*> roots_;
  std::vector<std::unique_ptr<SceneObject>> owned_;  // index kept in each object
  size_t objectCount_ = 0;
  SceneObject* prototypeRoot_ = nullptr;
  std::vector<std::vector<SceneObject*>> batches_;

  std::vector<Component*> lists_[3];
  bool listsDirty_ = false;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> startScratch_;

  std::vector<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;
  int routineDepth_ = 0;
  bool routinesDirty_ = false;
  std::vector<InvokeEntry> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Ref<SceneObject>> destroyQueue_;
};

}  // namespace sky
