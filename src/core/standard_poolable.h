// Base of every pooled object: knows its pool, reacts to leaving and returning, and gives itself
// back with Dispose. Derived classes override OnPoolLeave and OnPoolReturn.
#pragma once

#include "engine/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

namespace sky {

class Pool;

class StandardPoolable : public Component {
 public:
  bool insidePool = false;  // true while waiting in its pool

  Event<> PoolLeaveEvent{"StandardPoolable.PoolLeaveEvent"};
  Event<> PoolReturnEvent{"StandardPoolable.PoolReturnEvent"};

  // Called by the pool once, right after cloning.
  void InitPoolable(Pool& pool, SceneObject& parent);
  // Called by the pool.
  void HandlePoolLeave();
  void HandlePoolReturn();
  // Gives the object back; a second give-back is ignored.
  void Dispose();

  virtual void OnPoolLeave() {}
  virtual void OnPoolReturn() {}

  bool BelongsTo(const Pool& owner) const { return pool == &owner; }

 protected:
  Pool* pool = nullptr;
  Ref<SceneObject> poolParent;

 private:
  friend class Pool;
  void ForgetPool(const Pool& owner) {
    if (pool == &owner) pool = nullptr;
  }
};

}  // namespace sky
