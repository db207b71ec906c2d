#include "combat/ally_counter_poolable.h"

#include <string>

#include "platform/data/fields.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/world_text.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(AllyCounterPoolable);

namespace {
constexpr float kHoverHeight = 3.0f;  // above the allies' feet, clear of their heads
}

void AllyCounterPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("text", text);
}

void AllyCounterPoolable::SetAllies(const std::vector<Ref<StandardPoolable>>& allies) {
  Forget();
  currentAllies.reserve(allies.size());
  for (const Ref<StandardPoolable>& ref : allies) {
    StandardPoolable* ally = ref.Get();
    // One still in its pool is not in play and would never be counted down.
    if (!ally || ally->insidePool) continue;
    currentAllies.push_back(ref);
    returnTokens_.push_back(
        ally->PoolReturnEvent.Subscribe(this, &AllyCounterPoolable::OnAllyDeath, ally));
  }
  if (currentAllies.empty()) {
    // Nothing to count: a label reading 0 would hang over an empty spot.
    Dispose();
    return;
  }
  Object().SetPosition(GetCenterPos());
  UpdateCounter();
}

void AllyCounterPoolable::OnAllyDeath(StandardPoolable* ally) {
  for (size_t i = 0; i < currentAllies.size(); ++i) {
    if (currentAllies[i].Get() != ally) continue;
    ally->PoolReturnEvent.Unsubscribe(returnTokens_[i]);
    currentAllies.erase(currentAllies.begin() + static_cast<std::ptrdiff_t>(i));
    returnTokens_.erase(returnTokens_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  UpdateCounter();
  if (currentAllies.empty()) Dispose();
}

void AllyCounterPoolable::UpdateCounter() {
  if (WorldText* label = text.Get()) label->text = std::to_string(currentAllies.size());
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
  WorldText* label = text.Get();
  const PlayerController* player = PlayerController::instance.Get();
  if (!label || !player) return;
  label->Object().LookAt(player->Object().Position());
}

void AllyCounterPoolable::OnPoolReturn() {
  Forget();
}

void AllyCounterPoolable::Forget() {
  for (size_t i = 0; i < currentAllies.size(); ++i)
    if (StandardPoolable* ally = currentAllies[i].Get())
      ally->PoolReturnEvent.Unsubscribe(returnTokens_[i]);
  currentAllies.clear();
  returnTokens_.clear();
}

}  // namespace sky
