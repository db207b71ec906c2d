/*
 * Forwards each call of a handle to the Tweens that issued it, passing the handle itself so that
 * its index and generation can be checked there. A default-made handle has no Tweens and does
 * nothing.
 */
#include "platform/tween/tween_handle.h"

#include "platform/tween/tweens.h"

namespace sky {

bool TweenHandle::IsActive() const {
  return tweens_ && tweens_->Find(index_, generation_);
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (tweens_) tweens_->SetEase(*this, ease);
  return *this;
}

// Fills all three axes, so both overloads share one path whichever property the tween drives.
TweenHandle TweenHandle::From(float value) const {
  return From(Vec3(value));
}

TweenHandle TweenHandle::From(Vec3 value) const {
  if (tweens_) tweens_->SetFrom(*this, value);
  return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
  if (tweens_) tweens_->SetRelative(*this, relative);
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  if (tweens_) tweens_->SetLoops(*this, count, type);
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
  if (tweens_) tweens_->SetOnComplete(*this, std::move(callback));
  return *this;
}

void TweenHandle::Kill(bool complete) const {
  if (tweens_) tweens_->Kill(*this, complete);
}

}  // namespace sky
