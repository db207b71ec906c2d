// Base of every pooled object: knows its pool, reacts to leaving and returning, and gives itself
// back with Dispose. Derived classes override OnPoolLeave and OnPoolReturn, and OnPoolSettle for
// the unseen tidying that can wait.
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
  // Tidies what the last lending left that no one sees while the object waits in its pool (a
  // fallen figure's bones put back at rest). The pool runs it a few objects a frame after they
  // come back, and at the latest just before the object is lent again: once for each return.
  virtual void OnPoolSettle() {}
  // Back in its pool with its settling still to come.
  bool AwaitsSettling() const { return awaitsSettling_; }

  bool BelongsTo(const Pool& owner) const { return pool == &owner; }

 protected:
  Pool* pool = nullptr;
  Ref<SceneObject> poolParent;

 private:
  friend class Pool;
  void ForgetPool(const Pool& owner) {
    if (pool == &owner) pool = nullptr;
  }
  void Settle() {
    if (!awaitsSettling_) return;
    awaitsSettling_ = false;
    OnPoolSettle();
  }
  bool awaitsSettling_ = false;
};

}  // namespace sky
