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
  Object().SetActive(true);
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

void StandardPoolable::Settle() {
  if (!awaitsSettling_) return;
  awaitsSettling_ = false;
  if (switchOffPending_) {
    switchOffPending_ = false;
    Object().SetActive(false);
  }
  OnPoolSettle();
}

}  // namespace sky
