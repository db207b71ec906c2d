#include "combat/spike_controller.h"

#include "combat/standing_ally_poolable.h"
#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/services/haptics.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tweens.h"

namespace sky {

SKY_REGISTER_COMPONENT(SpikeController);

namespace {
constexpr float kLifeAfterFiring = 2;  // seconds the raised spike stays before it is gone
constexpr float kRise = 2;             // world units the mesh shoots up
constexpr float kRiseSeconds = 0.25f;
}  // namespace

void SpikeController::Reflect(Fields& f) {
  f("meshTransform", meshTransform);
  f("killRadius", killRadius, NonNegative().Max(1000));
  f("killMask", killMask);
  f("fireSound", fireSound);
}

void SpikeController::OnCreate() {
  standingAllyLayer_ = Physics().Layers().NameToLayer("StandingAlly");
  // Made when the level is built, so the first spike to go off in a fight grows nothing.
  if (hits_.capacity() < kVictimRoom) hits_.reserve(kVictimRoom);
  if (spareVictims_.capacity() < kVictimRoom) spareVictims_.reserve(kVictimRoom);
}

void SpikeController::OnTriggerEnter(Collider& other) {
  if (!isActive) return;
  if (standingAllyLayer_ < 0 || other.Object().Layer() != standingAllyLayer_) return;

  Physics().OverlapSphere(Object().Position(), killRadius, killMask, hits_);
  // Handles first: an ally's death may take other objects out of play before their turn.
  // Taken out of the shared scratch while the deaths run, in case one sets off another spike.
  std::vector<Ref<StandingAllyPoolable>> victims;
  victims.swap(spareVictims_);
  victims.clear();
  for (Collider* hit : hits_)
    if (auto* ally = hit->Object().GetComponent<StandingAllyPoolable>()) victims.emplace_back(ally);
  hits_.clear();
  for (const Ref<StandingAllyPoolable>& victim : victims)
    if (StandingAllyPoolable* ally = victim.Get()) ally->GetSpiked();
  victims.clear();
  if (spareVictims_.capacity() < victims.capacity()) spareVictims_.swap(victims);

  isActive = false;
  Destroy(Object(), kLifeAfterFiring);
  if (SceneObject* mesh = meshTransform.Get())
    Tweens().MoveLocalY(*mesh, kRise, kRiseSeconds).SetRelative().SetEase(Ease::InCubic);
  Haptics().Impact(HapticStrength::Medium);
  fireSound.Play(*this);
}

}  // namespace sky
