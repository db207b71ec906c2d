/*
 * Runs the engine's frame loop and the life cycle of objects and components. Step drives one
 * frame: starts, update passes, scheduled calls, rendering, then destruction. Refresh is where
 * creation and enable notifications come from, and it feeds the start queue and hook lists that
 * the passes read. Callbacks may create, disable or destroy things, so most loops here work on
 * indices, snapshots or Ref handles, and removals are marked first and cleaned up later.
 * Component's own methods forward to the world of its object.
 */
#include "platform/scene/world.h"

#include <algorithm>

#include "platform/camera/cameras.h"
#include "platform/data/clone.h"
#include "platform/data/fields.h"
#include "platform/physics/physics.h"
#include "platform/render/graphics.h"
#include "platform/services/analytics_client.h"
#include "platform/services/haptics.h"
#include "platform/services/input.h"
#include "platform/services/log.h"
#include "platform/services/random.h"
#include "platform/services/settings_store.h"
#include "platform/services/social_client.h"
#include "platform/services/trace.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace sky {

namespace {
// Waits end on the frame whose time reaches them; float deltas summed in double fall short of
// an exact second by rounding only, which this margin absorbs.
constexpr double kTimeEpsilon = 1e-5;
// The same index selects a hook here, a list in lists_, a slot in a component's listIndex_ and a
// pass in Step (0 update, 1 late update, 2 GUI), so all four must change together.
constexpr int kLists = 3;
constexpr Hook kListHooks[kLists] = {kHookUpdate, kHookLateUpdate, kHookGui};
}  // namespace

World::World(const WorldOptions& options)
    : log_(std::make_unique<sky::Log>()),
      input_(std::make_unique<sky::Input>()),
      random_(std::make_unique<sky::Random>(options.seed)),
      scenes_(*this) {
  log_->SetQuiet(!options.echoLog);
  // Opening the store takes the log, so log_ has to exist by now.
  settings_ = SettingsStore::Open(options.settingsPath, *log_);
  haptics_ = std::make_unique<sky::Haptics>();
  // trace_ is still null here and is set later through SetTrace, so the observer tests it at each
  // call.
  haptics_->SetObserver([this](HapticStrength strength) {
    if (trace_)
      trace_->Record("haptic",
                     {{"strength", strength == HapticStrength::Light ? "light" : "medium"}});
  });
  graphics_ = std::make_unique<sky::Graphics>(*this);
  physics_ = std::make_unique<sky::Physics>(*this);
  tweens_ = std::make_unique<sky::Tweens>(*this);
  cameras_ = std::make_unique<sky::Cameras>(*this);
  ui_ = std::make_unique<sky::UiSystem>(*this);
  // The settings store may be replaced later, so it is looked up at each call.
  social_ = std::make_unique<SocialClient>();
  social_->SetRecorder([this](const nlohmann::json& record) { RecordService("social", record); });
  gameAnalytics_ = std::make_unique<AnalyticsClient>();
  gameAnalytics_->SetRecorder(
      [this](const nlohmann::json& record) { RecordService("analytics", record); });
  // These capacities only spare early reallocations; they are not limits.
  for (auto& list : lists_) list.reserve(1024);
  routines_.reserve(256);
  invokes_.reserve(64);
  pendingStart_.reserve(256);
  startScratch_.reserve(256);
  destroyQueue_.reserve(256);
}

// Runs before any member is destroyed, so OnDisable and OnDestroy handlers can still reach the
// services.
World::~World() {
  DestroyAllObjects();
}

// The previous store is destroyed here, so a reference obtained earlier from Settings() dangles.
// Settings() dereferences the pointer, so the new store must not be null.
void World::ReplaceSettings(std::unique_ptr<SettingsStore> settings) {
  settings_ = std::move(settings);
}

// ---- objects -------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  // make_unique cannot call the private constructor, hence the plain new.
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject& o = *owned;
  // The object remembers its slot in owned_ so that DestroyNow can remove it without a search.
  o.ownedIndex_ = owned_.size();
  owned_.push_back(std::move(owned));
  ++objectCount_;
  if (parent) {
    o.parent_ = parent;
    // The mark passes down from the parent, so whatever is created under the prototype root never
    // becomes active.
    o.prototype_ = parent->prototype_;
    parent->children_.push_back(&o);
  } else {
    RootAdded(o);
  }
  o.activeInHierarchy_ = o.activeSelf_ && !o.prototype_ && (!parent || parent->activeInHierarchy_);
  ObjectAdded(o);
  return o;
}

// With no batch open, pendingCreation_ stays false and Refresh may notify the object's components
// at once. Otherwise the innermost batch holds them back until it closes.
void World::ObjectAdded(SceneObject& o) {
  if (batches_.empty()) return;
  o.pendingCreation_ = true;
  batches_.back().push_back(&o);
}

void World::RootAdded(SceneObject& o) {
  roots_.push_back(&o);
}
void World::RootRemoved(SceneObject& o) {
  std::erase(roots_, &o);
}

// Built on first use. CreateObject has just made it an ordinary active root, so the flags are
// corrected afterwards, before any child can inherit them. DestroyNow clears the pointer, after
// which the next call builds a new one.
SceneObject& World::PrototypeRoot() {
  if (!prototypeRoot_) {
    prototypeRoot_ = &CreateObject("[prototypes]");
    prototypeRoot_->prototype_ = true;
    prototypeRoot_->keepAlive_ = true;
    prototypeRoot_->activeInHierarchy_ = false;
  }
  return *prototypeRoot_;
}

// "Level/Platforms" splits into the root name "Level" and the rest "Platforms", which that root
// resolves. The first root with a matching name decides the result; a later one of the same name
// is not tried.
SceneObject* World::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (SceneObject* root : roots_) {
    if (root == prototypeRoot_ || root->destroying_ || root->name_ != head) continue;
    if (slash == std::string_view::npos) return root;
    return root->Find(path.substr(slash + 1));
  }
  return nullptr;
}

SceneObject& World::Instantiate(const SceneObject& original, SceneObject* parent) {
  return CloneObject(original, parent);
}

// Batches form a stack and the destructor pops the top one, so they must close in reverse order of
// opening, as scoped locals do.
World::CreationBatch::CreationBatch(World& world) : world_(world) {
  world_.batches_.emplace_back();
}

World::CreationBatch::~CreationBatch() {
  // Taken off the stack before anything is notified, so objects made by an OnCreate below do not
  // join a batch that is already closing.
  std::vector<SceneObject*> created = std::move(world_.batches_.back());
  world_.batches_.pop_back();
  if (!world_.batches_.empty()) {
    // Inside a larger creation (a clone made while a scene is built): that one notifies.
    auto& outer = world_.batches_.back();
    // pendingCreation_ stays set on these, which keeps Refresh from notifying them early.
    outer.insert(outer.end(), created.begin(), created.end());
    return;
  }
  // Every object's pending flag is cleared before the first notification, so an OnCreate that
  // touches another object of the batch finds it ready for Refresh.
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
    // The size is read again on each turn because OnCreate may add components to its own object.
    for (size_t i = 0; i < o->components_.size(); ++i) world_.Refresh(*o->components_[i]);
  }
}

// ---- component state ----------------------------------------------------------------------

void World::Refresh(Component& c) {
  // Can be called at any time: it compares the wanted state with the last one notified and does
  // nothing when they agree.
  SceneObject& o = *c.object_;
  if (c.destroyed_ || o.pendingCreation_) return;
  // Creation depends on the object being active, not on the component being enabled. The flag is
  // set before the call so that a nested Refresh cannot run OnCreate twice.
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  // Computed after OnCreate, which may itself have disabled the component or deactivated the
  // object.
  const bool want = c.created_ && c.enabled_ && o.activeInHierarchy_ && !c.destroyed_;
  if (want == c.notifiedEnabled_) return;
  c.notifiedEnabled_ = want;
  if (want) {
    // A component that has started rejoins its lists directly; a new one waits for RunStarts, so
    // no pass reaches it before OnStart. startQueued_ prevents a second entry when it is disabled
    // and enabled again before that.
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

// A listIndex_ of zero or more means the component is already in that list, so repeated calls add
// no duplicates.
void World::AddToLists(Component& c) {
  for (int k = 0; k < kLists; ++k) {
    if (!(c.type_->hooks & kListHooks[k]) || c.listIndex_[k] >= 0) continue;
    c.listIndex_[k] = static_cast<int>(lists_[k].size());
    lists_[k].push_back(&c);
  }
}

// The slot is emptied, not erased, so a running pass and the indices stored in other components
// stay valid. Compact closes the gaps at the end of the frame.
void World::RemoveFromLists(Component& c) {
  for (int k = 0; k < kLists; ++k) {
    if (c.listIndex_[k] < 0) continue;
    lists_[k][static_cast<size_t>(c.listIndex_[k])] = nullptr;
    c.listIndex_[k] = -1;
    listsDirty_ = true;
  }
}

// ---- frame loop ---------------------------------------------------------------------------

void World::Step(float dt) {
  // The clock moves first, so everything later in the frame sees the same new time and frame
  // number.
  clock_.Advance(dt);
  if (trace_) trace_->SetClock(clock_.FrameCount(), clock_.Time());

  input_->BeginFrame();
  if (backend_) backend_->PollInput(*input_);
  ui_->ProcessInput(*input_);
  social_->Pump();
  physics_->Step(dt);
  // Starts come before the update pass, so a newly started component gets its first OnUpdate in
  // this same frame.
  RunStarts();
  RunPass(0, &Component::OnUpdate);
  RunScheduled();
  tweens_->Step(dt);
  RunPass(1, &Component::OnLateUpdate);
  cameras_->Step(dt);
  if (backend_) backend_->Render(*this);
  if (backend_) backend_->BeginGui();
  ui_->BeginGui();
  RunPass(2, &Component::OnGui);
  ui_->EndGui();
  if (backend_) backend_->EndGui();
  graphics_->EndFrame();
  // Objects go only after all passes have run. Compact comes last because destruction and scene
  // loading both leave gaps in the lists.
  ProcessDestroyQueue();
  scenes_.PerformPendingLoad();
  Compact();
}

void World::RecordService(const char* channel, const nlohmann::json& record) {
  if (trace_) trace_->Record(channel, record);
  if (settings_) settings_->AppendOutbox(channel, record.dump());
}

void World::RunStarts() {
  // Starts queued by these starts wait for the next frame.
  startScratch_.swap(pendingStart_);
  for (const Ref<Component>& ref : startScratch_) {
    Component* c = ref.Get();
    if (!c) continue;
    // Cleared even when the start is skipped below, so a component disabled in the meantime can
    // queue again once enabled.
    c->startQueued_ = false;
    if (!c->notifiedEnabled_ || c->started_) continue;
    c->started_ = true;
    c->OnStart();
    // OnStart may have disabled the component; in that case Refresh adds it to the lists when it
    // is enabled again.
    if (c->notifiedEnabled_) AddToLists(*c);
  }
  startScratch_.clear();
}

// The count is fixed at the start, so components added during the pass wait for its next run.
// Access is by index because additions may reallocate the list.
void World::RunPass(int list, void (Component::*hook)()) {
  const size_t count = lists_[list].size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = lists_[list][i];
    if (c) (c->*hook)();
  }
}

// Moves entries forward in place and keeps their order: with A, null, B the last entry goes from
// index 2 to 1 and the list shrinks to two.
void World::Compact() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  for (int k = 0; k < kLists; ++k) {
    auto& list = lists_[k];
    size_t out = 0;
    for (Component* c : list) {
      if (!c) continue;
      c->listIndex_[k] = static_cast<int>(out);
      list[out++] = c;
    }
    list.resize(out);
  }
}

// Gathers handles first and calls afterwards, since a handler may destroy objects or change the
// tree; components gone by then are skipped.
void World::NotifyAppPause(bool paused) {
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

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  // The world owns the frame from here on and must destroy it on every path, either right below or
  // in ReapRoutines.
  Routine::Handle frame = routine.Release();
  if (!frame) return {};
  if (!owner.object_->activeInHierarchy_ || owner.destroyed_) {
    // Like a routine stopped at once: an inactive object runs none.
    frame.destroy();
    return {};
  }
  RoutineEntry entry;
  entry.id = nextRoutineId_++;
  entry.frame = frame;
  entry.owner = Ref<Component>(&owner);
  routines_.push_back(entry);
  // An index, not a reference, because the first step may start other routines and reallocate the
  // vector.
  const size_t index = routines_.size() - 1;
  const uint64_t id = routines_[index].id;
  // The first step runs at once, inside this call.
  ++routineDepth_;
  frame.resume();
  --routineDepth_;
  // Nothing is reaped while a routine runs, so the entry is still at its index.
  if (!routines_[index].stopped) AfterStep(routines_[index]);
  ReapRoutines();
  // The handle is empty when the routine already ended or was stopped during its first step.
  return IsRunning({id}) ? RoutineHandle{id} : RoutineHandle{};
}

void World::StopRoutine(RoutineHandle handle) {
  if (!handle) return;
  for (RoutineEntry& r : routines_)
    if (r.id == handle.id && !r.stopped) {
      r.stopped = true;
      routinesDirty_ = true;
    }
  ReapRoutines();
}

void World::StopRoutinesOf(const Component& owner) {
  bool any = false;
  for (RoutineEntry& r : routines_)
    if (!r.stopped && r.owner == &owner) {
      r.stopped = true;
      any = true;
    }
  if (!any) return;
  routinesDirty_ = true;
  ReapRoutines();
}

// Ended routines are removed from the list, so an unknown id counts as not running.
bool World::IsRunning(RoutineHandle handle) const {
  if (!handle) return false;
  for (const RoutineEntry& r : routines_)
    if (r.id == handle.id) return !r.stopped;
  return false;
}

void World::ReapRoutines() {
  // A frame is destroyed only when no routine is running, so a routine that stops itself (or
  // deactivates its own object) returns into a live frame.
  if (routineDepth_ > 0 || !routinesDirty_) return;
  routinesDirty_ = false;
  // Entries are erased before the frames are destroyed, because destroying a frame runs the
  // destructors of its locals, and those may call back into the routine methods.
  std::vector<Routine::Handle> dead;
  for (const RoutineEntry& r : routines_)
    if (r.stopped) dead.push_back(r.frame);
  std::erase_if(routines_, [](const RoutineEntry& r) { return r.stopped; });
  for (Routine::Handle frame : dead) frame.destroy();
}

void World::AfterStep(RoutineEntry& r) {
  if (r.frame.done()) {
    r.stopped = true;
    routinesDirty_ = true;
    return;
  }
  // Every wait lasts at least until the next frame, so a routine never spins within one.
  const Wait& w = r.frame.promise().wait;
  // For example, a half-second wait begun in frame 10 at time 2.0 gives readyFrame 11 and resumeAt
  // 2.5.
  r.readyFrame = clock_.FrameCount() + 1;
  r.resumeAt = clock_.Time() + (w.GetKind() == Wait::Kind::Seconds ? w.SecondsToWait() : 0);
}

bool World::ResumeIfDue(RoutineEntry& entry) {
  if (entry.stopped) return false;
  Component* owner = entry.owner.Get();
  // Only the object's activity counts here: disabling a component leaves its routines running.
  if (!owner || owner->destroyed_ || !owner->object_->activeInHierarchy_) {
    entry.stopped = true;
    routinesDirty_ = true;
    return false;
  }
  if (clock_.FrameCount() < entry.readyFrame) return false;
  const Wait& wait = entry.frame.promise().wait;
  switch (wait.GetKind()) {
    case Wait::Kind::NextFrame:
      break;
    case Wait::Kind::Seconds:
      // With resumeAt 1.0 and a clock at 0.999995, the sum is 1.000005 and the routine resumes now
      // instead of a frame late.
      if (clock_.Time() + kTimeEpsilon < entry.resumeAt) return false;
      break;
    case Wait::Kind::Until:
      // A wait without a condition counts as met.
      if (wait.Condition() && !wait.Condition()()) return false;
      break;
    case Wait::Kind::Routine:
      // Routines resume in list order, so a waiter placed after the awaited routine can go on in
      // the frame that one ends; a waiter placed before it goes on in the next.
      if (IsRunning(wait.RoutineToWait())) return false;
      break;
  }
  return true;
}

void World::RunScheduled() {
  const double now = clock_.Time() + kTimeEpsilon;

  // Calls scheduled by the methods run here lie beyond this count and wait for the next frame,
  // even with no delay. Calls due together run in the order they were scheduled, not by due time.
  const size_t invokeCount = invokes_.size();
  for (size_t i = 0; i < invokeCount; ++i) {
    if (invokes_[i].cancelled || invokes_[i].dueAt > now) continue;
    // Marked before the call, so the method sees itself as no longer pending and may schedule
    // itself again.
    invokes_[i].cancelled = true;
    Component* target = invokes_[i].target.Get();
    if (!target || target->destroyed_) continue;
    // A copy, since the method may schedule more calls and reallocate invokes_.
    const std::string method = invokes_[i].method;
    if (trace_) trace_->Record("invoke", {{"name", target->Type().name + "." + method}});
    if (auto call = FindMethod(*target, method)) call(*target);
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });

  for (DelayedDestroy& d : delayedDestroys_) {
    if (d.dueAt > now) continue;
    // Without a delay Destroy only queues the object, so this list does not change under the loop;
    // the object goes at the end of this frame.
    if (SceneObject* o = d.object.Get()) Destroy(*o);
    d.object.Reset();
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });

  // Routines started during this loop have already had their first step inside StartRoutine, so
  // they are left for the next frame.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!ResumeIfDue(routines_[i])) continue;
    const uint64_t id = routines_[i].id;
    Routine::Handle frame = routines_[i].frame;
    ++routineDepth_;
    frame.resume();
    --routineDepth_;
    // Resuming may have started routines and grown the list; find this one again by index.
    RoutineEntry& r = routines_[i];
    if (r.id == id && !r.stopped) AfterStep(r);
  }
  ReapRoutines();
}

void World::Invoke(Component& target, std::string_view method, float delay) {
  if (!FindMethod(target, method)) {
    log_->Warn("Invoke: " + target.Type().name + " has no method \"" + std::string(method) + "\"");
    return;
  }
  InvokeEntry e;
  e.target = Ref<Component>(&target);
  e.method = std::string(method);
  // A negative delay counts as zero. With zero, a call made from OnUpdate still runs in the same
  // frame, since RunScheduled follows that pass.
  e.dueAt = clock_.Time() + std::max(0.0f, delay);
  invokes_.push_back(std::move(e));
}

// Only marks the entries, because this may be called from a method RunScheduled is invoking; the
// erase there removes them.
void World::CancelInvoke(const Component& target, std::string_view method) {
  for (InvokeEntry& e : invokes_)
    if (e.target == &target && (method.empty() || e.method == method)) e.cancelled = true;
}

bool World::IsInvoking(const Component& target, std::string_view method) const {
  for (const InvokeEntry& e : invokes_)
    if (!e.cancelled && e.target == &target && (method.empty() || e.method == method)) return true;
  return false;
}

// ---- destruction --------------------------------------------------------------------------

void World::Destroy(SceneObject& object, float delay) {
  if (delay > 0) {
    // destroying_ stays false while the delay runs, so Find still returns the object.
    delayedDestroys_.push_back({Ref<SceneObject>(&object), clock_.Time() + delay});
    return;
  }
  // Keeps an object from entering the queue twice.
  if (object.destroying_) return;
  object.destroying_ = true;
  destroyQueue_.emplace_back(&object);
}

void World::ProcessDestroyQueue() {
  // OnDestroy handlers may queue more; keep going until none is left.
  while (!destroyQueue_.empty()) {
    // If a parent and its child are both in the batch, freeing the parent first empties the
    // child's handle, and the child is skipped.
    std::vector<Ref<SceneObject>> batch;
    batch.swap(destroyQueue_);
    for (const Ref<SceneObject>& ref : batch)
      if (SceneObject* o = ref.Get()) DestroyNow(*o);
  }
}

void World::DestroyTree(SceneObject& object) {
  object.destroying_ = true;
  for (Component* c : object.components_) {
    if (c->destroyed_) continue;
    StopRoutinesOf(*c);
    CancelInvoke(*c, {});
    RemoveFromLists(*c);
    const bool wasEnabled = c->notifiedEnabled_;
    const bool wasCreated = c->created_;
    // Both flags change before the handlers run, so from inside them Refresh ignores this
    // component and StartRoutine refuses it. OnDisable goes only to a component last notified as
    // enabled, OnDestroy only to one that was created.
    c->notifiedEnabled_ = false;
    c->destroyed_ = true;
    if (wasEnabled) c->OnDisable();
    if (wasCreated) c->OnDestroy();
  }
  for (size_t i = 0; i < object.children_.size(); ++i) DestroyTree(*object.children_[i]);
}

// Works in three phases: notify the whole tree, unlink it, then free it. Handlers therefore run
// while every object of the tree still exists.
void World::DestroyNow(SceneObject& object) {
  DestroyTree(object);
  if (object.parent_) {
    std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
  } else {
    RootRemoved(object);
  }
  if (&object == prototypeRoot_) prototypeRoot_ = nullptr;
  // Free children before parents; each free releases its slots, so handles read none.
  std::vector<SceneObject*> order;
  auto collect = [&](auto& self, SceneObject& o) -> void {
    for (SceneObject* c : o.children_) self(self, *c);
    order.push_back(&o);
  };
  collect(collect, object);
  for (SceneObject* o : order) {
    const size_t index = o->ownedIndex_;
    std::unique_ptr<SceneObject> doomed = std::move(owned_[index]);
    // The last object fills the gap: freeing slot 1 of 5 moves the object from slot 4 to slot 1
    // and updates its index. When the freed object is itself the last, its slot is already null
    // and must not be dereferenced.
    if (index + 1 != owned_.size()) {
      owned_[index] = std::move(owned_.back());
      owned_[index]->ownedIndex_ = index;
    }
    owned_.pop_back();
    --objectCount_;
    // Components are freed while the object that holds them still exists.
    doomed->owned_.clear();
  }
}

void World::UnloadScene() {
  // Handles are gathered first because DestroyNow edits roots_ and a handler may take other roots
  // with it.
  std::vector<Ref<SceneObject>> doomed;
  for (SceneObject* root : roots_)
    if (!root->keepAlive_) doomed.emplace_back(root);
  for (const auto& ref : doomed)
    if (SceneObject* o = ref.Get()) DestroyNow(*o);
  // Finishes what the handlers above queued, so it does not linger into the next scene.
  ProcessDestroyQueue();
}

// Takes the last root until none is left, kept-alive objects and prototypes included, so roots
// created by handlers along the way are destroyed too.
void World::DestroyAllObjects() {
  ProcessDestroyQueue();
  while (!roots_.empty()) DestroyNow(*roots_.back());
  // The handles do not free their frames themselves, so any still listed are destroyed here.
  for (const RoutineEntry& r : routines_) r.frame.destroy();
  routines_.clear();
}

// ---- component forwards -------------------------------------------------------------------

Component::~Component() = default;

// The forwards below all go through object_, so they work only once the component belongs to an
// object.
World& Component::GetWorld() const {
  return object_->GetWorld();
}
const std::string& Component::Name() const {
  return object_->Name();
}

// OnEnable or OnDisable may run inside this call. On an inactive object only the flag changes, and
// it takes effect when the component is next refreshed with the object active.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  GetWorld().Refresh(*this);
}

const Clock& Component::Time() const {
  return GetWorld().Time();
}
Input& Component::Input() const {
  return GetWorld().Input();
}
Random& Component::Random() const {
  return GetWorld().Random();
}
SettingsStore& Component::Settings() const {
  return GetWorld().Settings();
}
Log& Component::Log() const {
  return GetWorld().Log();
}
SceneManager& Component::Scenes() const {
  return GetWorld().Scenes();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return GetWorld().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
  GetWorld().StopRoutine(handle);
}
void Component::StopAllRoutines() {
  GetWorld().StopRoutinesOf(*this);
}
void Component::Invoke(std::string_view method, float delay) {
  GetWorld().Invoke(*this, method, delay);
}
void Component::CancelInvoke(std::string_view method) {
  GetWorld().CancelInvoke(*this, method);
}
// The empty name matches every pending call of this component.
void Component::CancelInvoke() {
  GetWorld().CancelInvoke(*this, {});
}
bool Component::IsInvoking(std::string_view method) const {
  return GetWorld().IsInvoking(*this, method);
}
void Component::Destroy(SceneObject& target, float delay) const {
  GetWorld().Destroy(target, delay);
}

}  // namespace sky
