#include "engine/tween/tween_handle.h"

#include "engine/tween/tweens.h"

namespace sky {

TweenHandle::TweenHandle(Tweens& tweens, TweenId id) : tweens_(&tweens), id_(id) {}

bool operator==(const TweenHandle& a, const TweenHandle& b) {
  return a.id_ == b.id_ && a.tweens_ == b.tweens_;
}

bool TweenHandle::IsActive() const {
  Tweens* tweens = tweens_.Get();
  return tweens && tweens->Find(id_);
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (Tweens* tweens = tweens_.Get()) tweens->SetEase(*this, ease);
  return *this;
}

TweenHandle TweenHandle::From(float value) const {
  return From(Vec3(value));
}

TweenHandle TweenHandle::From(Vec3 value) const {
  if (Tweens* tweens = tweens_.Get()) tweens->SetFrom(*this, value);
  return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
  if (Tweens* tweens = tweens_.Get()) tweens->SetRelative(*this, relative);
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  if (Tweens* tweens = tweens_.Get()) tweens->SetLoops(*this, count, type);
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
  if (Tweens* tweens = tweens_.Get()) tweens->SetOnComplete(*this, std::move(callback));
  return *this;
}

void TweenHandle::Kill(bool complete) const {
  if (Tweens* tweens = tweens_.Get()) tweens->Kill(*this, complete);
}

}  // namespace sky
