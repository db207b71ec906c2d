#include "engine/tween/tweens.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace sky {

namespace {
// A round ends on the frame whose summed float deltas reach it, give or take rounding.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

Tweens::Tweens() {
  order_.reserve(1024);
  free_.reserve(1024);
  retired_.reserve(1024);
  completed_.reserve(128);
  runningCallbacks_.reserve(128);
}

Tweens::~Tweens() = default;

// ---- starting -----------------------------------------------------------------------------

TweenHandle Tweens::Start(Property property, SceneObject* object, Vec3 to, float seconds) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  r.alive = true;
  r.property = property;
  r.object = Ref<SceneObject>(object);
  r.owner.Reset();
  r.hasOwner = false;
  r.to = to;
  r.relative = false;
  r.duration = std::max(0.0f, seconds);
  r.elapsed = 0;
  r.ease = defaultEase;
  r.loops = 1;
  r.loopsDone = 0;
  r.loopType = LoopType::Restart;
  if (object) r.start = Read(r);
  order_.push_back({index, r.generation});
  return TweenHandle(*this, TweenId{index, r.generation});
}

TweenHandle Tweens::MoveLocal(SceneObject& target, Vec3 to, float seconds) {
  return Start(Property::LocalPosition, &target, to, seconds);
}
TweenHandle Tweens::MoveLocalX(SceneObject& target, float to, float seconds) {
  return Start(Property::LocalX, &target, Vec3(to), seconds);
}
TweenHandle Tweens::MoveLocalY(SceneObject& target, float to, float seconds) {
  return Start(Property::LocalY, &target, Vec3(to), seconds);
}
TweenHandle Tweens::MoveLocalZ(SceneObject& target, float to, float seconds) {
  return Start(Property::LocalZ, &target, Vec3(to), seconds);
}
TweenHandle Tweens::Move(SceneObject& target, Vec3 to, float seconds) {
  return Start(Property::Position, &target, to, seconds);
}
TweenHandle Tweens::Scale(SceneObject& target, Vec3 to, float seconds) {
  return Start(Property::Scale, &target, to, seconds);
}
TweenHandle Tweens::Scale(SceneObject& target, float to, float seconds) {
  return Start(Property::Scale, &target, Vec3(to), seconds);
}

TweenHandle Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to,
                          float seconds, Ref<Handled> target) {
  if (!get || !set) return {};
  const TweenHandle h = Start(Property::Value, nullptr, Vec3(to), seconds);
  Record& r = records_[h.id_.index];
  r.get = std::move(get);
  r.set = std::move(set);
  r.hasOwner = target.Get() != nullptr;
  r.owner = target;
  r.start = Read(r);
  return h;
}

// ---- values -------------------------------------------------------------------------------

bool Tweens::TargetGone(const Record& r) const {
  return r.property == Property::Value ? r.hasOwner && !r.owner : !r.object;
}

Vec3 Tweens::Read(const Record& r) const {
  const SceneObject* o = r.object.Get();
  switch (r.property) {
    case Property::LocalPosition:
      return o->LocalPosition();
    case Property::LocalX:
      return Vec3(o->LocalPosition().x);
    case Property::LocalY:
      return Vec3(o->LocalPosition().y);
    case Property::LocalZ:
      return Vec3(o->LocalPosition().z);
    case Property::Position:
      return o->Position();
    case Property::Scale:
      return o->LocalScale();
    case Property::Value:
      return Vec3(r.get());
  }
  return Vec3(0);
}

void Tweens::ApplyValue(uint32_t index, Vec3 value) {
  Record& r = records_[index];
  SceneObject* o = r.object.Get();
  if (r.property != Property::Value && !o) return;
  auto setAxis = [o](int axis, float v) {
    Vec3 p = o->LocalPosition();
    p[axis] = v;
    o->SetLocalPosition(p);
  };
  switch (r.property) {
    case Property::LocalPosition:
      o->SetLocalPosition(value);
      break;
    case Property::LocalX:
      setAxis(0, value.x);
      break;
    case Property::LocalY:
      setAxis(1, value.x);
      break;
    case Property::LocalZ:
      setAxis(2, value.x);
      break;
    case Property::Position:
      o->SetPosition(value);
      break;
    case Property::Scale:
      o->SetLocalScale(value);
      break;
    case Property::Value:
      r.set(value.x);
      break;
  }
}

void Tweens::Apply(uint32_t index, float e) {
  const Record& r = records_[index];
  ApplyValue(index, glm::mix(r.start, EndValue(r), e));
}

Vec3 Tweens::FinalValue(const Record& r) const {
  const bool endsBack = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
  return endsBack ? r.start : EndValue(r);
}

// ---- stepping -----------------------------------------------------------------------------

void Tweens::Step(float dt) {
  // Records that died since the last pass rejoin the pool; no user code can be running on them.
  for (uint32_t index : retired_) {
    Record& r = records_[index];
    r.get = nullptr;
    r.set = nullptr;
    r.onComplete = nullptr;
    r.object.Reset();
    r.owner.Reset();
    free_.push_back(index);
  }
  retired_.clear();

  stepping_ = true;
  // Tweens started during the pass (by setters) wait for the next frame.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    const TweenId e = order_[i];
    if (Find(e)) Advance(e.index, dt);
  }
  stepping_ = false;
  std::erase_if(order_, [this](const TweenId& e) { return !Find(e); });

  runningCallbacks_.swap(completed_);
  for (std::function<void()>& callback : runningCallbacks_) callback();
  runningCallbacks_.clear();
}

void Tweens::Advance(uint32_t index, float dt) {
  Record& r = records_[index];
  if (TargetGone(r)) {
    Release(index);
    return;
  }
  r.elapsed += dt;
  // A zero-length tween jumps to its final value at its first step, whatever its loops.
  if (r.duration <= 0) {
    Finish(index, true);
    return;
  }
  while (r.elapsed + kTimeEpsilon >= r.duration) {
    if (r.loops >= 0 && r.loopsDone + 1 >= r.loops) {
      Finish(index, true);
      return;
    }
    ++r.loopsDone;
    r.elapsed = std::max(0.0, r.elapsed - r.duration);
  }
  const float f = static_cast<float>(r.elapsed / r.duration);
  const bool backwards = r.loopType == LoopType::Yoyo && r.loopsDone % 2 == 1;
  Apply(index, ApplyEase(r.ease, backwards ? 1 - f : f));
}

void Tweens::Finish(uint32_t index, bool complete) {
  Record& r = records_[index];
  if (!r.alive) return;
  // Ended from here on, also for a setter or callback that looks at its own handle.
  r.alive = false;
  ++r.generation;
  retired_.push_back(index);
  if (!complete || TargetGone(r)) return;
  ApplyValue(index, FinalValue(r));
  if (!r.onComplete) return;
  if (stepping_) {
    completed_.push_back(std::move(r.onComplete));
  } else {
    RunCallback(r.onComplete);
  }
}

void Tweens::Release(uint32_t index) {
  Finish(index, false);
}

void Tweens::RunCallback(std::function<void()>& callback) {
  std::function<void()> run = std::move(callback);
  callback = nullptr;
  run();
}

Tweens::Record* Tweens::Find(TweenId id) {
  if (id.index >= records_.size()) return nullptr;
  Record& r = records_[id.index];
  return r.alive && r.generation == id.generation ? &r : nullptr;
}

int Tweens::ActiveCount() const {
  int n = 0;
  for (const TweenId& e : order_) {
    const Record& r = records_[e.index];
    if (r.alive && r.generation == e.generation) ++n;
  }
  return n;
}

int Tweens::Kill(const Handled& target, bool complete) {
  const auto* object = dynamic_cast<const SceneObject*>(&target);
  int killed = 0;
  // Only tweens running now: a completion callback may start new ones on the same target.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    const TweenId e = order_[i];
    Record* r = Find(e);
    if (!r) continue;
    bool match = r->object.Get() == &target || (r->hasOwner && r->owner.Get() == &target);
    if (!match && object && r->hasOwner)
      if (const auto* c = dynamic_cast<const Component*>(r->owner.Get()))
        match = &c->Object() == object;
    if (!match) continue;
    ++killed;
    Finish(e.index, complete);
  }
  return killed;
}

// ---- handle operations --------------------------------------------------------------------

void Tweens::SetEase(const TweenHandle& h, Ease ease) {
  if (Record* r = Find(h.id_)) r->ease = ease;
}

void Tweens::SetFrom(const TweenHandle& h, Vec3 value) {
  Record* r = Find(h.id_);
  if (!r) return;
  const bool scalar = r->property != Property::LocalPosition && r->property != Property::Position &&
                      r->property != Property::Scale;
  r->start = scalar ? Vec3(value.x) : value;
  if (!TargetGone(*r)) ApplyValue(h.id_.index, r->start);
}

void Tweens::SetRelative(const TweenHandle& h, bool relative) {
  if (Record* r = Find(h.id_)) r->relative = relative;
}

void Tweens::SetLoops(const TweenHandle& h, int count, LoopType type) {
  Record* r = Find(h.id_);
  if (!r) return;
  r->loops = count < 0 ? -1 : std::max(1, count);
  r->loopType = type;
}

void Tweens::SetOnComplete(const TweenHandle& h, std::function<void()> callback) {
  if (Record* r = Find(h.id_)) r->onComplete = std::move(callback);
}

void Tweens::Kill(const TweenHandle& h, bool complete) {
  if (Find(h.id_)) Finish(h.id_.index, complete);
}

// ---- component access ---------------------------------------------------------------------

}  // namespace sky
