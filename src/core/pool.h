// One object pool, built from a PoolRecipe and owned by the PoolingManager: it owns every object
// it ever cloned, lends them out and takes them back. Nothing it made is ever destroyed by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/enum_names.h"
#include "engine/data/template_ref.h"
#include "engine/fwd.h"
#include "engine/scene/handle.h"
#include "engine/scene/ring_queue.h"

namespace sky {

class PoolRecipe;
class StandardPoolable;

class Pool {
 public:
  // What an exhausted pool does: Static takes back the object lent out longest ago, Dynamic
  // clones one more.
  enum class PoolType { Static = 0, Dynamic = 1 };
  friend const EnumNames& SkyEnumNames(PoolType) {
    static const EnumNames names("PoolType", "Static, Dynamic");
    return names;
  }

  PoolType poolType = PoolType::Static;
  TemplateRef poolablePrefab;
  Ref<SceneObject> poolableParent;             // the holder, "<template name>_Parent"
  RingQueue<Ref<StandardPoolable>> queue;      // waiting, inactive, first in first out
  RingQueue<Ref<StandardPoolable>> actives;    // lent out, oldest first
  RingQueue<Ref<StandardPoolable>> unsettled;  // back, their settling still to come, oldest first

  Pool(const PoolRecipe& recipe, SceneObject& manager);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Null when the template is gone or carries no StandardPoolable (logged).
  StandardPoolable* CreatePoolable();
  // Null only when the pool cannot clone anything.
  StandardPoolable* Request();
  // A hidden return switches the object off when it settles (see StandardPoolable::DisposeHidden).
  void Reclaim(StandardPoolable& poolable, bool hidden = false);
  void ReclaimAll();
  // Settles up to `budget` of the objects that came back before this frame, oldest first;
  // returns how many. What a bulk return leaves to tidy is spread over the frames after it this
  // way instead of weighing on one.
  int Settle(int budget);
  // Objects lent and given back in the current frame.
  int TrafficThisFrame() const;
  // Borrowers about to ask for many objects at once (a group in flight to its landing) say how
  // many, as a change to the pool's count of expected lendings.
  void Expect(int change);
  int Expected() const { return expected_; }
  // Switches on, hidden (StandardPoolable::OnPoolHide), up to `budget` more of the objects the
  // expected lendings will be given next, so that lending them costs little; prepared objects
  // beyond those are given up, to be switched off as they settle. Returns how many of the
  // expected lendings are prepared. `dress` (with `look`) readies each for its borrower first.
  using Dress = void (*)(StandardPoolable&, int32_t look);  // as StandardPoolable::Dress
  int Prepare(int budget, Dress dress = nullptr, int32_t look = 0);
  int PreparedCount() const { return prepared_; }

 private:
  World& world_;
  std::string holderName_;
  // A busy fight exhausts a pool many times a second; saying so once is enough to see it.
  bool exhaustionLogged_ = false;
  std::vector<Ref<StandardPoolable>> lentScratch_;  // ReclaimAll's snapshot, kept for reuse
  void CountTraffic();
  int expected_ = 0;
  int prepared_ = 0;  // objects waiting in the queue prepared
  int64_t trafficFrame_ = -1;
  int traffic_ = 0;
};

}  // namespace sky
