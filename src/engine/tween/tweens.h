// The tween facility: moves positions, one local axis, scales and any float (a panel's or a
// text's alpha) to a target over time with an ease. Owned by the world and stepped once a frame
// after routines and before late updates.
//
// Rules the game relies on:
// - A tween reads its start value when it is created; `From` replaces it and applies it at once.
// - Tweens advance in the order they were started, so of two tweens on the same value the later
//   one is applied last each frame and decides what is seen.
// - A tween created before the tween pass of a frame advances in that frame; one created by a
//   completion callback starts in the next.
// - On completion the exact final value is applied, then callbacks run in completion order
//   once the whole pass is done; they may start and kill tweens.
// - A tween whose target is destroyed is dropped without its callback.
// Records are pooled: a frame allocates nothing once the pool has grown to the peak count.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/fwd.h"
#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"
#include "engine/tween/tween_handle.h"

namespace sky {

// What an alpha tween can fade: a panel group's `alpha`, or the alpha of anything coloured (a
// text's or an image's `color`).
template <class T>
concept HasAlphaField = std::derived_from<T, Handled> && requires(T& t) {
  { t.alpha } -> std::convertible_to<float>;
};
template <class T>
concept HasColorAlpha = std::derived_from<T, Handled> && requires(T& t) {
  { t.color.a } -> std::convertible_to<float>;
};
template <class T>
concept Fadable = HasAlphaField<T> || HasColorAlpha<T>;

// Handled, so that a tween handle holds it weakly and outliving the world is harmless.
class Tweens : public Handled {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // The ease of every tween that sets none: OutQuad, a quick start that settles softly, which
  // suits the fades, pops and slides the game leaves unspecified. Read when a tween starts.
  Ease defaultEase = Ease::OutQuad;

  TweenHandle MoveLocal(SceneObject& target, Vec3 to, float seconds);
  // One component of the local position; the other two stay free for other tweens or code.
  TweenHandle MoveLocalX(SceneObject& target, float to, float seconds);
  TweenHandle MoveLocalY(SceneObject& target, float to, float seconds);
  TweenHandle MoveLocalZ(SceneObject& target, float to, float seconds);
  // World position.
  TweenHandle Move(SceneObject& target, Vec3 to, float seconds);
  // Local scale; the float form is uniform.
  TweenHandle Scale(SceneObject& target, Vec3 to, float seconds);
  TweenHandle Scale(SceneObject& target, float to, float seconds);
  // Any float behind a getter and a setter. The tween ends silently when `target` is destroyed,
  // so get and set may use it freely; with no target it runs until it ends.
  TweenHandle Float(std::function<float()> get, std::function<void(float)> set, float to,
                    float seconds, Ref<Handled> target);
  template <Fadable T>
  TweenHandle Alpha(T& target, float to, float seconds) {
    T* t = &target;
    if constexpr (HasAlphaField<T>) {
      return Float([t] { return t->alpha; }, [t](float a) { t->alpha = a; }, to, seconds,
                   Ref<Handled>(static_cast<Handled*>(t)));
    } else {
      return Float([t] { return t->color.a; }, [t](float a) { t->color.a = a; }, to, seconds,
                   Ref<Handled>(static_cast<Handled*>(t)));
    }
  }

  // Kills every tween of `target`: an object's transform tweens and the float tweens of the
  // object or of its components. Returns how many were running.
  int Kill(const Handled& target, bool complete = false);
  int ActiveCount() const;

  void Step(float dt);

 private:
  friend class TweenHandle;

  enum class Property : uint8_t { LocalPosition, LocalX, LocalY, LocalZ, Position, Scale, Value };

  struct Record {
    uint32_t generation = 1;
    bool alive = false;
    Property property = Property::Value;
    Ref<SceneObject> object;  // transform tweens
    Ref<Handled> owner;       // float tweens with a target
    bool hasOwner = false;
    std::function<float()> get;
    std::function<void(float)> set;
    Vec3 start{0};
    Vec3 to{0};
    bool relative = false;
    float duration = 0;
    double elapsed = 0;  // within the current round
    Ease ease = Ease::Linear;
    int loops = 1;  // rounds in all; -1 endless
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
  };
  TweenHandle Start(Property property, SceneObject* object, Vec3 to, float seconds);
  Record* Find(TweenId id);
  bool TargetGone(const Record& r) const;
  Vec3 Read(const Record& r) const;
  // Writes the value at eased progress `e` (0 start, 1 end).
  void Apply(uint32_t index, float e);
  void ApplyValue(uint32_t index, Vec3 value);
  Vec3 EndValue(const Record& r) const { return r.relative ? r.start + r.to : r.to; }
  // The value a finished run leaves: the start after an even number of Yoyo rounds.
  Vec3 FinalValue(const Record& r) const;
  void Advance(uint32_t index, float dt);
  // Ends a tween; with `complete` applies its final value and runs (or queues) its callback.
  void Finish(uint32_t index, bool complete);
  void Release(uint32_t index);
  void RunCallback(std::function<void()>& callback);

  // Handle operations.
  void SetEase(const TweenHandle& h, Ease ease);
  void SetFrom(const TweenHandle& h, Vec3 value);
  void SetRelative(const TweenHandle& h, bool relative);
  void SetLoops(const TweenHandle& h, int count, LoopType type);
  void SetOnComplete(const TweenHandle& h, std::function<void()> callback);
  void Kill(const TweenHandle& h, bool complete);

  std::deque<Record> records_;  // a deque: a record never moves while user code runs on it
  std::vector<uint32_t> free_;
  std::vector<uint32_t> retired_;  // dead records that rejoin the pool once no pass is running
  std::vector<TweenId> order_;     // running tweens in start order
  std::vector<std::function<void()>> completed_;
  std::vector<std::function<void()>> runningCallbacks_;
  bool stepping_ = false;
};

}  // namespace sky
