#include "player/ally_counter_poolable.h"

#include <algorithm>
#include <string>

#include "core/pool.h"
#include "engine/camera/cameras.h"
#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_text.h"
#include "level/enemy_count_controller.h"
#include "level/platform_controller.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(AllyCounterPoolable);

namespace {
constexpr float kHoverHeight = 5.0f;  // above the allies' feet, clear of their heads
// The share of the remaining gap to the group's centre closed per second of frame time.
constexpr float kFollowRate = 5.0f;
}  // namespace

void AllyCounterPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("text", text);
  f("platform", platform);
}

void AllyCounterPoolable::SetAllies(const std::vector<Ref<StandardPoolable>>& allies) {
  Forget();
  AddAllies(allies);
}

AllyCounterPoolable* AllyCounterPoolable::LentFor(const Pool* pool,
                                                  const PlatformController* where) {
  if (!pool || !where) return nullptr;
  for (const Ref<StandardPoolable>& lent : pool->actives) {
    auto* counter = dynamic_cast<AllyCounterPoolable*>(lent.Get());
    if (counter && !counter->insidePool && counter->platform.Get() == where &&
        counter->counted_ > 0)
      return counter;
  }
  return nullptr;
}

void AllyCounterPoolable::AddAllies(const std::vector<Ref<StandardPoolable>>& allies) {
  const bool counting = counted_ > 0;
  for (const Ref<StandardPoolable>& ref : allies) {
    StandardPoolable* ally = ref.Get();
    // One still in its pool is not in play and would never be counted down.
    if (!ally || ally->insidePool) continue;
    currentAllies.push_back(ref);
    returnTokens_.push_back(
        ally->PoolReturnEvent.Subscribe(this, &AllyCounterPoolable::OnAllyDeath, ally));
    ++counted_;
  }
  if (counted_ == 0) {
    // Nothing to count: a label reading 0 would hang over an empty spot.
    Dispose();
    return;
  }
  // A counter already over a fight eases to the new middle rather than jumping there.
  if (!counting) {
    clearing_ = Vec3(0);
    side_ = 0;
    Object().SetPosition(GetCenterPos());
  }
  UpdateCounter();
}

void AllyCounterPoolable::OnAllyDeath(StandardPoolable* ally) {
  // Allies mostly go back in the order they were handed over (a clearing returns a whole
  // platform so): the search starts at the first one still counted, and a returned entry is
  // blanked, not erased, so a platform of hundreds going back costs no more than its length.
  size_t i = firstCounted_;
  while (i < currentAllies.size() && currentAllies[i].Get() != ally) ++i;
  // Not one of ours (any more): neither the count nor the counter's own return is its business.
  if (!ally || i == currentAllies.size()) return;
  // The callback fires at most once: a later return of the same ally is not counted again.
  ally->PoolReturnEvent.Unsubscribe(returnTokens_[i]);
  currentAllies[i] = {};
  returnTokens_[i] = {};
  --counted_;
  while (firstCounted_ < currentAllies.size() && !currentAllies[firstCounted_]) ++firstCounted_;
  UpdateCounter();
  if (counted_ == 0) Dispose();
}

void AllyCounterPoolable::UpdateCounter() {
  if (WorldText* label = text.Get()) label->text = std::to_string(counted_);
}

Vec3 AllyCounterPoolable::GetCenterPos() const {
  Vec3 sum(0);
  int count = 0;
  for (const Ref<StandardPoolable>& ref : currentAllies)
    if (const StandardPoolable* ally = ref.Get()) {
      sum += ally->Object().Position();
      ++count;
    }
  const Vec3 center = count > 0 ? sum / static_cast<float>(count) : Object().Position();
  return center + Vec3(0, kHoverHeight, 0);
}

void AllyCounterPoolable::OnUpdate() {
  // Lent out but not yet handed a group: nothing to hover over.
  if (currentAllies.empty()) return;
  if (DropDestroyedAllies()) return;
  SceneObject& self = Object();
  const Vec3 from = self.Position() - clearing_;
  const float t = std::clamp(Time().DeltaTime() * kFollowRate, 0.0f, 1.0f);
  const Vec3 hover = from + (GetCenterPos() - from) * t;
  clearing_ = ClearOfEnemyCount(hover);
  self.SetPosition(hover + clearing_);
  if (const PlayerController* player = PlayerController::instance.Get())
    self.LookAt(player->Object().Position());
}

Vec3 AllyCounterPoolable::ClearOfEnemyCount(Vec3 at) {
  const PlatformController* where = platform.Get();
  const EnemyCountController* enemies = where ? where->enemyCounter.Get() : nullptr;
  const WorldText* theirs = enemies ? enemies->ShownText() : nullptr;
  const WorldText* mine = text.Get();
  if (!mine || !theirs) {
    side_ = 0;
    return Vec3(0);
  }
  Object().SetPosition(at);
  return Ui().ClearOf(*mine, at, *theirs, side_);
}

bool AllyCounterPoolable::DropDestroyedAllies() {
  // Closes up the entries blanked by returns too; only those gone without one change the count.
  size_t kept = 0;
  for (size_t i = 0; i < currentAllies.size(); ++i) {
    if (!currentAllies[i]) continue;  // its event went with it: nothing to unsubscribe
    currentAllies[kept] = currentAllies[i];
    returnTokens_[kept] = returnTokens_[i];
    ++kept;
  }
  if (kept == currentAllies.size()) return false;
  const bool destroyed = kept != counted_;
  currentAllies.resize(kept);
  returnTokens_.resize(kept);
  counted_ = kept;
  firstCounted_ = 0;
  if (!destroyed) return false;
  UpdateCounter();
  if (counted_ > 0) return false;
  Dispose();
  return true;
}

void AllyCounterPoolable::OnPoolReturn() {
  Forget();
  platform = {};
  clearing_ = Vec3(0);
  side_ = 0;
}

void AllyCounterPoolable::Forget() {
  for (size_t i = 0; i < currentAllies.size(); ++i)
    if (StandardPoolable* ally = currentAllies[i].Get())
      ally->PoolReturnEvent.Unsubscribe(returnTokens_[i]);
  currentAllies.clear();
  returnTokens_.clear();
  counted_ = 0;
  firstCounted_ = 0;
}

}  // namespace sky
