// A weak handle to one running tween, with the fluent settings applied right after starting it:
//   Tweens().Scale(barrel, Vec3(1.15f), 0.15f).From(1.0f).SetEase(Ease::Linear);
// Once the tween has ended (completed, killed or dropped with its target) every call is a
// no-op, so a stored handle can always be killed safely, even after the world that ran it is gone:
// the handle keeps the tween's id and a weak handle to the tweens service, both checked on use.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/fwd.h"
#include "engine/scene/handle.h"
#include "engine/scene/id.h"
#include "engine/scene/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"

namespace sky {

struct TweenTag;
using TweenId = Id<TweenTag>;

class TweenHandle {
 public:
  TweenHandle() = default;

  // Still running (not yet completed, killed or dropped).
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  TweenHandle SetEase(Ease ease) const;
  // Starts from `value` instead of the current one and applies it at once. A single-value tween
  // (alpha, one local axis) takes x of a vector; a vector tween takes a float on every axis.
  TweenHandle From(float value) const;
  TweenHandle From(Vec3 value) const;
  // The target becomes an offset from the start value.
  TweenHandle SetRelative(bool relative = true) const;
  // `count` rounds in all (-1: endless); a Yoyo round runs back after each forward one.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  // Runs once, after the final value is applied; not on a kill without completing.
  TweenHandle OnComplete(std::function<void()> callback) const;
  // Stops the tween where it is, or with `complete` jumps to its final value and runs its
  // completion callback.
  void Kill(bool complete = false) const;

  friend bool operator==(const TweenHandle& a, const TweenHandle& b);

 private:
  friend class Tweens;
  TweenHandle(Tweens& tweens, TweenId id);

  Ref<Tweens> tweens_;
  TweenId id_;
};

}  // namespace sky
