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

void StandardPoolable::HandlePoolReturn() {
  if (SceneObject* parent = poolParent.Get(); parent && Object().Parent() != parent)
    Object().SetParent(parent, true);
  Object().SetActive(false);
  insidePool = true;
  OnPoolReturn();
  PoolReturnEvent.Raise();
}

void StandardPoolable::Dispose() {
  // The pool is gone when its manager was; nothing is left to give back to.
  if (pool) pool->Reclaim(*this);
}

}  // namespace sky
