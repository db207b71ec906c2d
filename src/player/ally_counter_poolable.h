// The floating head-count of the allies standing on one platform: a pooled label that counts the
// standing allies it was given (every group landing there adds its own, so a fight shows one
// number, not a pile of badges), easing after the middle of those still in play and facing the
// player. It counts down as each of them goes back to its pool and goes back to its own pool with
// the last one; a counter handed no one, or taken back early by its pool, lets go of every ally it
// still watched.
#pragma once

#include <vector>

#include "core/standard_poolable.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"

namespace sky {

class PlatformController;
class Pool;
class WorldText;

class AllyCounterPoolable : public StandardPoolable {
 public:
  Ref<WorldText> text;
  // Every entry a StandingAllyPoolable; one that went back reads none until the next frame.
  std::vector<Ref<StandardPoolable>> currentAllies;
  Ref<PlatformController> platform;  // where its allies stand; none while in its pool

  void Reflect(Fields& f) override;
  void OnUpdate() override;
  void OnPoolReturn() override;

  void SetAllies(const std::vector<Ref<StandardPoolable>>& allies);
  // Counts `allies` as well, on top of those it already counts.
  void AddAllies(const std::vector<Ref<StandardPoolable>>& allies);
  // How many it counts now: what its label reads.
  size_t Counted() const { return counted_; }
  // The counter of `pool` lent out for `where`, or null: a later landing there joins it.
  static AllyCounterPoolable* LentFor(const Pool* pool, const PlatformController* where);

 private:
  void OnAllyDeath(StandardPoolable* ally);
  void UpdateCounter();
  // Above the middle of the allies still counted.
  Vec3 GetCenterPos() const;
  void Forget();
  // How far to move the counter from `at` so that, from the camera, it covers nothing of its
  // platform's enemy counter, nor that counter it: along the view's up, to the side it is on.
  Vec3 ClearOfEnemyCount(Vec3 at);
  // An ally destroyed outside its pool never raises its return but has left play all the same:
  // it comes off the count, and the counter goes back when no one is left. True when it went.
  bool DropDestroyedAllies();

  std::vector<EventToken> returnTokens_;  // one per entry of currentAllies
  size_t counted_ = 0;                    // entries of currentAllies not gone back
  size_t firstCounted_ = 0;               // every entry before it has gone back
  Vec3 clearing_{0};                      // the move applied by ClearOfEnemyCount last frame
  int side_ = 0;  // the side it keeps while in the way: 1 below the enemy count, -1 above
};

}  // namespace sky
