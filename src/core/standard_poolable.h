// Base of every pooled object: knows its pool, reacts to leaving and returning, and gives itself
// back with Dispose. Derived classes override OnPoolLeave and OnPoolReturn, and OnPoolSettle for
// the unseen tidying that can wait.
#pragma once

#include <cstdint>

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
  // Called by the pool. A hidden return leaves the object's tree switched on until it settles.
  void HandlePoolLeave();
  void HandlePoolReturn(bool hidden = false);
  // Gives the object back; a second give-back is ignored.
  void Dispose();
  // Gives the object back as Dispose does, but when OnPoolHide can stop all that it shows and
  // does, switching its tree off waits for the pool's settling: a bulk return (a platform's
  // clearing) then costs its frame only what is seen.
  void DisposeHidden();

  virtual void OnPoolLeave() {}
  virtual void OnPoolReturn() {}
  // Tidies what the last lending left that no one sees while the object waits in its pool (a
  // fallen figure's bones put back at rest). The pool runs it a few objects a frame after they
  // come back, and at the latest just before the object is lent again: once for each return.
  virtual void OnPoolSettle() {}
  // For a hidden return: stops at once everything of the object that is seen, acts or can be
  // found, leaving its tree on; false when it cannot, and the object is switched off at once.
  // OnPoolSettle follows with the object switched off, to undo what this did.
  virtual bool OnPoolHide() { return false; }
  // Undoes OnPoolHide with the object still switched on: a prepared object is being lent.
  virtual void OnPoolShow() {}
  // Waiting in its pool switched on, all it shows and does stopped (see Pool::Prepare): lending
  // it then costs only what OnPoolShow switches on again.
  bool Prepared() const { return prepared_; }
  // Back in its pool with its settling still to come.
  bool AwaitsSettling() const { return awaitsSettling_; }
  // Back in its pool hidden, its tree still switched on until it settles.
  bool AwaitsSwitchingOff() const { return switchOffPending_; }

  bool BelongsTo(const Pool& owner) const { return pool == &owner; }

 protected:
  Pool* pool = nullptr;
  Ref<SceneObject> poolParent;

 private:
  friend class Pool;
  void ForgetPool(const Pool& owner) {
    if (pool == &owner) pool = nullptr;
  }
  void Settle();
  // Switches the waiting object on hidden, dressed by `dress` first; false when it cannot be
  // hidden (it stays off).
  using Dress = void (*)(StandardPoolable&, int32_t look);
  bool Prepare(Dress dress, int32_t look);
  // A prepared object no one is about to lend: it is switched off when it settles.
  void Unprepare(int64_t frame);
  bool prepared_ = false;
  bool enableOnSettle_ = false;  // given up prepared, itself switched off until it settles
  bool awaitsSettling_ = false;
  bool switchOffPending_ = false;
  int64_t returnFrame_ = -1;  // the frame of its last return
};

}  // namespace sky
