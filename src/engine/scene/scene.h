// The live scene: every scene object, the components' lifecycle, routines, scheduled calls and
// the destruction queue. It depends on nothing but itself; the engine root (World) owns one,
// calls its frame phases in order and lends it the services components reach.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fwd.h"
#include "engine/scene/clock.h"
#include "engine/scene/component.h"
#include "engine/scene/live_list.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"

namespace sky {

class SceneHost;

class Scene {
 public:
  // `world` is the engine this scene belongs to (null in a bare scene).
  explicit Scene(World* world = nullptr, SceneHost* host = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  World& GetWorld() const { return *world_; }
  Clock& Time() { return clock_; }
  const Clock& Time() const { return clock_; }

  // Objects. A new object is a root unless given a parent.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Destruction waits for the end of the frame (or `delay` seconds); the object works until then.
  void Destroy(SceneObject& object, float delay = 0);
  std::span<SceneObject* const> Roots() const { return roots_; }
  // By path from a root, e.g. "Level/Platforms"; prototypes and hidden objects are not found.
  SceneObject* Find(std::string_view path) const;
  size_t ObjectCount() const { return objectCount_; }

  // Objects created while a batch is open get their creation notifications when it closes, all
  // of them before any first frame: that is how a scene or a clone comes to life at once.
  class CreationBatch {
   public:
    explicit CreationBatch(Scene& scene);
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    Scene& scene_;
  };

  // Parent of template prototypes: inactive, kept alive, invisible to scene queries.
  SceneObject& PrototypeRoot();
  // The root survives UnloadUnkept (set by the scene manager).
  void MarkKeptAlive(SceneObject& root);
  // Destroys every root that is not kept alive, at once: the old scene of a scene load.
  void UnloadUnkept();

  // Routines and scheduled calls; components reach these through their own methods.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  void Invoke(Component& target, std::string_view method, float delay);
  void CancelInvoke(const Component& target, std::string_view method);  // empty: all of them
  bool IsInvoking(const Component& target, std::string_view method) const;

  // The frame phases; World::Step calls them in the frame's order.
  void RunStarts();
  void RunUpdates() { RunPass(0, &Component::OnUpdate); }
  void RunScheduled();
  void RunLateUpdates() { RunPass(1, &Component::OnLateUpdate); }
  void RunGui() { RunPass(2, &Component::OnGui); }
  void ProcessDestroyQueue();
  void NotifyAppPause(bool paused);
  // Destroys everything, kept-alive objects and prototypes too (the engine's shutdown).
  void DestroyAllObjects();

 private:
  friend class SceneObject;
  friend class Component;

  // A started routine's place; a handle names it by index and generation.
  struct RoutineSlot {
    Routine::Handle frame;
    Ref<Component> owner;
    double resumeAt = 0;
    int64_t readyFrame = 0;
    uint32_t generation = 1;
    bool stopped = true;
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
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void ObjectAdded(SceneObject& o);
  void RootAdded(SceneObject& o);
  void RootRemoved(SceneObject& o);

  void RunPass(int list, void (Component::*hook)());
  bool ResumeIfDue(uint32_t index);
  void AfterStep(RoutineSlot& r);
  void MarkStopped(RoutineSlot& r);
  void ReapRoutines();
  void DestroyNow(SceneObject& object);
  void DestroyTree(SceneObject& object);
  std::function<void(Component&)> FindMethod(Component& target, std::string_view method) const;

  World* world_;
  SceneHost* host_;
  Clock clock_;

  std::vector<SceneObject*> roots_;
  std::vector<std::unique_ptr<SceneObject>> owned_;  // index kept in each object
  size_t objectCount_ = 0;
  SceneObject* prototypeRoot_ = nullptr;
  std::vector<std::vector<SceneObject*>> batches_;

  LiveList<Component> lists_[3];  // update, late update, GUI
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> startScratch_;

  std::vector<RoutineSlot> routines_;
  std::vector<uint32_t> freeRoutines_;
  std::vector<uint32_t> runOrder_;  // live slots in the order they started
  std::vector<Routine::Handle> deadFrames_;
  int routineDepth_ = 0;
  bool routinesDirty_ = false;
  std::vector<InvokeEntry> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  // Kept between frames so that destroying objects (a killed enemy) allocates nothing once warm.
  std::vector<Ref<SceneObject>> spareDestroyQueue_;
  std::vector<SceneObject*> freeOrder_;
};

}  // namespace sky
