#include "core/standard_poolable.h"

#include "core/pool.h"
#include "engine/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(StandardPoolable);

void StandardPoolable::InitPoolable(Pool& owner, SceneObject& parent) {
  pool = &owner;
  poolParent = &parent;
  insidePool = true;
  Object().SetParent(&parent, true);
  Object().SetActive(false);
}

void StandardPoolable::HandlePoolLeave() {
  insidePool = false;
  if (prepared_) {
    // Already on: only what its hiding stopped starts again, itself first as when switched on.
    prepared_ = false;
    SetEnabled(true);
    OnPoolShow();
  } else {
    Object().SetActive(true);
  }
  OnPoolLeave();
  PoolLeaveEvent.Raise();
}

void StandardPoolable::HandlePoolReturn(bool hidden) {
  if (SceneObject* parent = poolParent.Get(); parent && Object().Parent() != parent)
    Object().SetParent(parent, true);
  // Already switched off (an inactive object given back) needs no hiding.
  if (hidden && Object().ActiveInHierarchy() && OnPoolHide())
    switchOffPending_ = true;
  else
    Object().SetActive(false);
  insidePool = true;
  OnPoolReturn();
  PoolReturnEvent.Raise();
}

void StandardPoolable::Dispose() {
  // The pool is gone when its manager was; nothing is left to give back to.
  if (pool) pool->Reclaim(*this);
}

void StandardPoolable::DisposeHidden() {
  if (pool) pool->Reclaim(*this, true);
}

bool StandardPoolable::Prepare(Dress dress, int32_t look) {
  if (!insidePool || prepared_) return prepared_;
  Settle();  // what its last return left, tidied before it is switched on
  if (Object().ActiveSelf()) return false;
  // Dressed while still off, where changing what it shows costs nothing.
  if (dress) dress(*this, look);
  if (!OnPoolHide()) return false;
  prepared_ = true;
  // Its own updates wait for the lending too, and then run in the order they would have.
  SetEnabled(false);
  Object().SetActive(true);
  return true;
}

void StandardPoolable::Unprepare(int64_t frame) {
  if (!prepared_) return;
  prepared_ = false;
  enableOnSettle_ = true;
  // As a hidden return: the pool's settling switches it off and lets OnPoolSettle undo the hiding.
  switchOffPending_ = true;
  awaitsSettling_ = true;
  returnFrame_ = frame;
}

void StandardPoolable::Settle() {
  if (!awaitsSettling_) return;
  awaitsSettling_ = false;
  if (switchOffPending_) {
    switchOffPending_ = false;
    Object().SetActive(false);
  }
  // Off now: switching itself on again is heard of when it is next lent.
  if (enableOnSettle_) {
    enableOnSettle_ = false;
    SetEnabled(true);
  }
  OnPoolSettle();
}

}  // namespace sky
