#include "engine/scene/scene.h"

#include <algorithm>
#include <utility>

#include "engine/scene/scene_host.h"

namespace sky {

namespace {
// Waits end on the frame whose time reaches them; float deltas summed in double fall short of
// an exact second by rounding only, which this margin absorbs.
constexpr double kTimeEpsilon = 1e-5;
constexpr int kLists = 3;
constexpr Hook kListHooks[kLists] = {kHookUpdate, kHookLateUpdate, kHookGui};
}  // namespace

Scene::Scene(World* world, SceneHost* host)
    : world_(world),
      host_(host),
      // Components update in the order they came alive, as game logic may count on.
      lists_{LiveList<Component>(1024, LiveOrder::Kept), LiveList<Component>(1024, LiveOrder::Kept),
             LiveList<Component>(1024, LiveOrder::Kept)} {
  routines_.reserve(256);
  freeRoutines_.reserve(256);
  runOrder_.reserve(256);
  deadFrames_.reserve(64);
  invokes_.reserve(64);
  pendingStart_.reserve(256);
  startScratch_.reserve(256);
  destroyQueue_.reserve(256);
  // The two queues take turns each frame: the spare needs the same room, or a platform's enemies
  // falling together grow it in the middle of a fight.
  spareDestroyQueue_.reserve(256);
  // Slot 0 is never handed out, so a zero handle names no routine.
  routines_.emplace_back();
}

Scene::~Scene() {
  DestroyAllObjects();
}

// ---- objects -------------------------------------------------------------------------------

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject& o = *owned;
  o.ownedIndex_ = owned_.size();
  owned_.push_back(std::move(owned));
  ++objectCount_;
  if (parent) {
    o.parent_ = parent;
    o.prototype_ = parent->prototype_;
    parent->children_.push_back(&o);
  } else {
    RootAdded(o);
  }
  o.activeInHierarchy_ = o.activeSelf_ && !o.prototype_ && (!parent || parent->activeInHierarchy_);
  ObjectAdded(o);
  return o;
}

void Scene::ObjectAdded(SceneObject& o) {
  if (batches_.empty()) return;
  o.pendingCreation_ = true;
  batches_.back().push_back(&o);
}

void Scene::RootAdded(SceneObject& o) {
  roots_.push_back(&o);
}
void Scene::RootRemoved(SceneObject& o) {
  std::erase(roots_, &o);
}

SceneObject& Scene::PrototypeRoot() {
  if (!prototypeRoot_) {
    prototypeRoot_ = &CreateObject("[prototypes]");
    prototypeRoot_->prototype_ = true;
    prototypeRoot_->keepAlive_ = true;
    prototypeRoot_->activeInHierarchy_ = false;
  }
  return *prototypeRoot_;
}

void Scene::MarkKeptAlive(SceneObject& root) {
  root.keepAlive_ = true;
}

SceneObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (SceneObject* root : roots_) {
    if (root == prototypeRoot_ || root->destroying_ || root->name_ != head) continue;
    if (slash == std::string_view::npos) return root;
    return root->Find(path.substr(slash + 1));
  }
  return nullptr;
}

Scene::CreationBatch::CreationBatch(Scene& scene) : scene_(scene) {
  scene_.batches_.emplace_back();
}

Scene::CreationBatch::~CreationBatch() {
  std::vector<SceneObject*> created = std::move(scene_.batches_.back());
  scene_.batches_.pop_back();
  if (!scene_.batches_.empty()) {
    // Inside a larger creation (a clone made while a scene is built): that one notifies.
    auto& outer = scene_.batches_.back();
    outer.insert(outer.end(), created.begin(), created.end());
    return;
  }
  std::vector<Ref<SceneObject>> refs;
  refs.reserve(created.size());
  for (SceneObject* o : created) {
    o->pendingCreation_ = false;
    refs.emplace_back(o);
  }
  // Handles, since one object's OnCreate may destroy or build others.
  for (const Ref<SceneObject>& ref : refs) {
    SceneObject* o = ref.Get();
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) scene_.Refresh(*o->components_[i]);
  }
}

// ---- component state ----------------------------------------------------------------------

void Scene::Refresh(Component& c) {
  SceneObject& o = *c.object_;
  if (c.destroyed_ || o.pendingCreation_) return;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  const bool want = c.created_ && c.enabled_ && o.activeInHierarchy_ && !c.destroyed_;
  if (want == c.notifiedEnabled_) return;
  c.notifiedEnabled_ = want;
  if (want) {
    if (c.started_) {
      AddToLists(c);
    } else if (!c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.emplace_back(&c);
    }
    c.OnEnable();
  } else {
    RemoveFromLists(c);
    c.OnDisable();
  }
}

void Scene::AddToLists(Component& c) {
  for (int k = 0; k < kLists; ++k)
    if (c.type_->hooks & kListHooks[k]) lists_[k].Add(&c, c.listIndex_[k]);
}

void Scene::RemoveFromLists(Component& c) {
  for (int k = 0; k < kLists; ++k) lists_[k].Remove(c.listIndex_[k]);
}

// ---- frame phases -------------------------------------------------------------------------

void Scene::RunStarts() {
  // Starts queued by these starts wait for the next frame.
  startScratch_.swap(pendingStart_);
  for (const Ref<Component>& ref : startScratch_) {
    Component* c = ref.Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (!c->notifiedEnabled_ || c->started_) continue;
    c->started_ = true;
    c->OnStart();
    if (c->notifiedEnabled_) AddToLists(*c);
  }
  startScratch_.clear();
}

void Scene::RunPass(int list, void (Component::*hook)()) {
  lists_[list].ForEach([hook](Component& c) { (c.*hook)(); });
}

void Scene::NotifyAppPause(bool paused) {
  std::vector<Ref<Component>> live;
  auto collect = [&](auto& self, SceneObject& o) -> void {
    for (Component* c : o.components_)
      if (c->notifiedEnabled_) live.emplace_back(c);
    for (SceneObject* child : o.children_) self(self, *child);
  };
  for (SceneObject* root : std::vector<SceneObject*>(roots_)) collect(collect, *root);
  for (const auto& ref : live)
    if (Component* c = ref.Get()) c->OnAppPause(paused);
}

// ---- routines and scheduled calls ---------------------------------------------------------

RoutineHandle Scene::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle frame = routine.Release();
  if (!frame) return {};
  if (!owner.object_->activeInHierarchy_ || owner.destroyed_) {
    // Like a routine stopped at once: an inactive object runs none.
    frame.destroy();
    return {};
  }
  uint32_t index;
  if (!freeRoutines_.empty()) {
    index = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    index = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
  }
  RoutineSlot& slot = routines_[index];
  slot.frame = frame;
  slot.owner = Ref<Component>(&owner);
  slot.stopped = false;
  const RoutineHandle handle{index, slot.generation};
  runOrder_.push_back(index);
  // The first step runs at once, inside this call.
  ++routineDepth_;
  frame.resume();
  --routineDepth_;
  // Slots are freed only while no routine runs, so this one is still ours.
  if (!routines_[index].stopped) AfterStep(routines_[index]);
  ReapRoutines();
  return IsRunning(handle) ? handle : RoutineHandle{};
}

void Scene::MarkStopped(RoutineSlot& r) {
  if (r.stopped) return;
  r.stopped = true;
  routinesDirty_ = true;
}

void Scene::StopRoutine(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  MarkStopped(routines_[handle.index]);
  ReapRoutines();
}

void Scene::StopRoutinesOf(const Component& owner) {
  bool any = false;
  for (uint32_t index : runOrder_) {
    RoutineSlot& r = routines_[index];
    if (!r.stopped && r.owner == &owner) {
      MarkStopped(r);
      any = true;
    }
  }
  if (any) ReapRoutines();
}

bool Scene::IsRunning(RoutineHandle handle) const {
  if (!handle || handle.index >= routines_.size()) return false;
  const RoutineSlot& r = routines_[handle.index];
  return r.generation == handle.generation && !r.stopped;
}

void Scene::ReapRoutines() {
  // A frame is destroyed only when no routine is running, so a routine that stops itself (or
  // deactivates its own object) returns into a live frame.
  if (routineDepth_ > 0 || !routinesDirty_) return;
  routinesDirty_ = false;
  std::erase_if(runOrder_, [this](uint32_t index) {
    RoutineSlot& r = routines_[index];
    if (!r.stopped) return false;
    deadFrames_.push_back(r.frame);
    r.frame = {};
    r.owner.Reset();
    ++r.generation;
    freeRoutines_.push_back(index);
    return true;
  });
  // Destroyed after the bookkeeping: a frame's locals may call back into the scene.
  std::vector<Routine::Handle> dead;
  dead.swap(deadFrames_);
  for (Routine::Handle frame : dead) frame.destroy();
  dead.clear();
  if (deadFrames_.empty()) deadFrames_.swap(dead);
}

void Scene::AfterStep(RoutineSlot& r) {
  if (r.frame.done()) {
    MarkStopped(r);
    return;
  }
  // Every wait lasts at least until the next frame, so a routine never spins within one.
  const Wait& w = r.frame.promise().wait;
  r.readyFrame = clock_.FrameCount() + 1;
  r.resumeAt = clock_.Time() + (w.GetKind() == Wait::Kind::Seconds ? w.SecondsToWait() : 0);
}

bool Scene::ResumeIfDue(uint32_t index) {
  RoutineSlot& entry = routines_[index];
  if (entry.stopped) return false;
  Component* owner = entry.owner.Get();
  if (!owner || owner->destroyed_ || !owner->object_->activeInHierarchy_) {
    MarkStopped(entry);
    return false;
  }
  if (clock_.FrameCount() < entry.readyFrame) return false;
  const Wait& wait = entry.frame.promise().wait;
  switch (wait.GetKind()) {
    case Wait::Kind::NextFrame:
      break;
    case Wait::Kind::Seconds:
      if (clock_.Time() + kTimeEpsilon < entry.resumeAt) return false;
      break;
    case Wait::Kind::Until: {
      if (!wait.Condition()) break;
      // Game code: it may start routines (growing the slots) or stop this one.
      const uint32_t generation = entry.generation;
      const bool done = wait.Condition()();
      const RoutineSlot& after = routines_[index];
      if (after.generation != generation || after.stopped || !done) return false;
      break;
    }
    case Wait::Kind::Routine:
      if (IsRunning(wait.RoutineToWait())) return false;
      break;
  }
  return true;
}

std::function<void(Component&)> Scene::FindMethod(Component& target,
                                                  std::string_view method) const {
  return host_ ? host_->FindMethod(target, method) : std::function<void(Component&)>();
}

void Scene::RunScheduled() {
  const double now = clock_.Time() + kTimeEpsilon;

  const size_t invokeCount = invokes_.size();
  for (size_t i = 0; i < invokeCount; ++i) {
    if (invokes_[i].cancelled || invokes_[i].dueAt > now) continue;
    invokes_[i].cancelled = true;
    Component* target = invokes_[i].target.Get();
    if (!target || target->destroyed_) continue;
    const std::string method = invokes_[i].method;
    if (host_) host_->InvokeRan(*target, method);
    if (auto call = FindMethod(*target, method)) call(*target);
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });

  for (DelayedDestroy& d : delayedDestroys_) {
    if (d.dueAt > now) continue;
    if (SceneObject* o = d.object.Get()) Destroy(*o);
    d.object.Reset();
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });

  // Routines started by these steps wait for the next frame. Nothing is reaped until the walk
  // ends, so the order list keeps its length and every frame its memory, whatever the routines
  // and their wait conditions do.
  ++routineDepth_;
  const size_t count = runOrder_.size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = runOrder_[i];
    if (!ResumeIfDue(index)) continue;
    const uint32_t generation = routines_[index].generation;
    Routine::Handle frame = routines_[index].frame;
    ++routineDepth_;
    frame.resume();
    --routineDepth_;
    // Resuming may have started routines and grown the slots; look this one up again.
    RoutineSlot& r = routines_[index];
    if (r.generation == generation && !r.stopped) AfterStep(r);
  }
  --routineDepth_;
  ReapRoutines();
}

void Scene::Invoke(Component& target, std::string_view method, float delay) {
  if (!FindMethod(target, method)) {
    if (host_)
      host_->Warn("Invoke: " + target.Type().name + " has no method \"" + std::string(method) +
                  "\"");
    return;
  }
  InvokeEntry e;
  e.target = Ref<Component>(&target);
  e.method = std::string(method);
  e.dueAt = clock_.Time() + std::max(0.0f, delay);
  invokes_.push_back(std::move(e));
}

void Scene::CancelInvoke(const Component& target, std::string_view method) {
  for (InvokeEntry& e : invokes_)
    if (e.target == &target && (method.empty() || e.method == method)) e.cancelled = true;
}

bool Scene::IsInvoking(const Component& target, std::string_view method) const {
  for (const InvokeEntry& e : invokes_)
    if (!e.cancelled && e.target == &target && (method.empty() || e.method == method)) return true;
  return false;
}

// ---- destruction --------------------------------------------------------------------------

void Scene::Destroy(SceneObject& object, float delay) {
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<SceneObject>(&object), clock_.Time() + delay});
    return;
  }
  if (object.destroying_) return;
  object.destroying_ = true;
  destroyQueue_.emplace_back(&object);
}

void Scene::ProcessDestroyQueue() {
  // OnDestroy handlers may queue more; keep going until none is left.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<SceneObject>> batch =
        std::exchange(destroyQueue_, std::move(spareDestroyQueue_));
    destroyQueue_.clear();
    for (const Ref<SceneObject>& ref : batch)
      if (SceneObject* o = ref.Get()) DestroyNow(*o);
    batch.clear();
    spareDestroyQueue_ = std::move(batch);
  }
}

void Scene::DestroyTree(SceneObject& object) {
  object.destroying_ = true;
  for (Component* c : object.components_) {
    if (c->destroyed_) continue;
    StopRoutinesOf(*c);
    CancelInvoke(*c, {});
    RemoveFromLists(*c);
    const bool wasEnabled = c->notifiedEnabled_;
    const bool wasCreated = c->created_;
    c->notifiedEnabled_ = false;
    c->destroyed_ = true;
    if (wasEnabled) c->OnDisable();
    if (wasCreated) c->OnDestroy();
  }
  for (size_t i = 0; i < object.children_.size(); ++i) DestroyTree(*object.children_[i]);
}

void Scene::DestroyNow(SceneObject& object) {
  DestroyTree(object);
  if (object.parent_) {
    std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
  } else {
    RootRemoved(object);
  }
  if (&object == prototypeRoot_) prototypeRoot_ = nullptr;
  // Free children before parents; each free releases its slots, so handles read none.
  // The kept scratch, taken rather than shared: a handler that destroys during this gets its own.
  std::vector<SceneObject*> order = std::move(freeOrder_);
  order.clear();
  auto collect = [&](auto& self, SceneObject& o) -> void {
    for (SceneObject* c : o.children_) self(self, *c);
    order.push_back(&o);
  };
  collect(collect, object);
  for (SceneObject* o : order) {
    const size_t index = o->ownedIndex_;
    std::unique_ptr<SceneObject> doomed = std::move(owned_[index]);
    if (index + 1 != owned_.size()) {
      owned_[index] = std::move(owned_.back());
      owned_[index]->ownedIndex_ = index;
    }
    owned_.pop_back();
    --objectCount_;
    doomed->owned_.clear();
  }
  order.clear();
  freeOrder_ = std::move(order);
}

void Scene::UnloadUnkept() {
  std::vector<Ref<SceneObject>> doomed;
  for (SceneObject* root : roots_)
    if (!root->keepAlive_) doomed.emplace_back(root);
  for (const auto& ref : doomed)
    if (SceneObject* o = ref.Get()) DestroyNow(*o);
  ProcessDestroyQueue();
}

void Scene::DestroyAllObjects() {
  ProcessDestroyQueue();
  while (!roots_.empty()) DestroyNow(*roots_.back());
  ReapRoutines();
  for (uint32_t index : runOrder_)
    if (routines_[index].frame) routines_[index].frame.destroy();
  runOrder_.clear();
}

}  // namespace sky
