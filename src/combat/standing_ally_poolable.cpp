#include "combat/standing_ally_poolable.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "combat/attacker.h"
#include "core/list_holder.h"
#include "core/logger.h"
#include "core/pooling_manager.h"
#include "engine/anim/animator.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/data/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/clock.h"
#include "engine/scene/component_type.h"
#include "engine/scene/scene_object.h"
#include "engine/services/random.h"
#include "engine/tween/tweens.h"
#include "level/aim_ring.h"
#include "level/enemy_controller.h"
#include "level/platform_controller.h"
#include "level/player_view.h"

namespace sky {

SKY_REGISTER_COMPONENT(StandingAllyPoolable);

void StandingAllyPoolable::Reflect(Fields& f) {
  StandardPoolable::Reflect(f);
  f("effectRoot", effectRoot);
  f("dieEffect", dieEffect);
  f("speed", speed, NonNegative().Max(1000));
  f("attacker", attacker);
  f("mutantList", mutantList, MaxItems(16));
  // Run-time state, listed so the scene dump shows what each ally is doing.
  f("currentRequestDelay", currentRequestDelay, Range(-60, 60));
  f("timer", timer, Range(-60, 60));
  f("idling", idling);
}

// Each Missing value must be a bit of its own, since warned_ collects them: once a bit is set,
// that message stays silent for this object, through later loans as well.
void StandingAllyPoolable::WarnOnce(Missing what, const char* message) {
  if (warned_ & what) return;
  warned_ |= what;
  // Between platforms (a boss unit lent before the player arrives) no platform is expected.
  const auto level = what == kNoPlatform ? Logger::LogLevel::Info : Logger::LogLevel::Warning;
  Logger::Log("StandingAllyPoolable on " + Object().Name() + ": " + message, level, &Object());
}

void StandingAllyPoolable::OnCreate() {
  timer = xTimer;
  LookUpAnimator();
  // Every variant's bones, shown or hidden: the figure that dies may be any of them.
  std::vector<Rigidbody*> bodies;
  Object().GetComponentsInChildren(bodies, true);
  rbs.clear();
  boneColliders_.clear();
  for (Rigidbody* body : bodies) {
    body->isKinematic = true;
    rbs.emplace_back(body);
    for (Component* c : body->Object().Components())
      if (auto* collider = dynamic_cast<Collider*>(c)) boneColliders_.emplace_back(collider);
  }
  SetBonesLive(false);
  std::vector<Ragdoll*> ragdolls;
  Object().GetComponentsInChildren(ragdolls, true);
  ragdolls_.clear();
  for (Ragdoll* ragdoll : ragdolls) {
    // The index of the variant that holds this ragdoll, found by climbing from it through its
    // parents. It stays -1 when no variant is above it, and RestoreFromTemplate then restores the
    // ragdoll on each loan.
    int look = -1;
    for (const SceneObject* o = &ragdoll->Object(); o && look < 0; o = o->Parent())
      for (size_t i = 0; i < mutantList.size(); ++i)
        if (mutantList[i].Get() == o) look = static_cast<int>(i);
    ragdolls_.push_back({look, Ref<Ragdoll>(ragdoll)});
  }
  // A copy of the numbers the attacker was created with, so that health lost in one life does not
  // carry over into the next.
  if (const Attacker* a = attacker.Get()) {
    fightStart_ = {a->health, a->maxHp, a->damage, a->sphereRadius};
    haveFightStart_ = true;
  }
}

// The early return makes repeated calls cheap, but it relies on bones being switched only through
// here; otherwise bonesLive_ no longer matches them.
void StandingAllyPoolable::SetBonesLive(bool live) {
  if (bonesLive_ == live) return;
  bonesLive_ = live;
  for (const Ref<Rigidbody>& ref : rbs)
    if (Rigidbody* body = ref.Get()) body->SetEnabled(live);
  for (const Ref<Collider>& ref : boneColliders_)
    if (Collider* collider = ref.Get()) collider->SetEnabled(live);
}

Animator* StandingAllyPoolable::LookUpAnimator() {
  animator = Ref<Animator>(Object().GetComponentInChildren<Animator>());
  return animator.Get();
}

void StandingAllyPoolable::RestoreFromTemplate() {
  if (Attacker* a = attacker.Get(); a && haveFightStart_) {
    a->health = fightStart_.health;
    a->maxHp = fightStart_.maxHp;
    a->damage = fightStart_.damage;
    a->sphereRadius = fightStart_.sphereRadius;
    a->isBoss = false;
    if (SceneObject* bar = a->healthBar.Get()) bar->SetActive(false);
  }
  // A boss unit may have gone back while still growing; its tween must not reach the next life.
  Tweens().Kill(Object());
  // Setting the same size would still mark every part of every look for a new pose.
  if (Object().LocalScale() != Vec3(1)) Object().SetLocalScale(Vec3(1));
  // The look shown now is animated from here on, so it counts as posed for the next rest. What
  // was posed before came to rest when the ally settled in its pool (or is every look, the first
  // time).
  RestPose(std::exchange(posedLooks_, ShownLooks()));
}

uint32_t StandingAllyPoolable::ShownLooks() const {
  uint32_t shown = 0;
  for (size_t i = 0; i < mutantList.size() && i < 32; ++i)
    if (const SceneObject* variant = mutantList[i].Get(); variant && variant->ActiveSelf())
      shown |= 1u << i;
  return shown;
}

void StandingAllyPoolable::RestPose(uint32_t looks) {
  for (const LookRagdoll& entry : ragdolls_) {
    const bool posed = entry.look < 0 || entry.look >= 32 || (looks >> entry.look) & 1u;
    if (Ragdoll* ragdoll = entry.ragdoll.Get(); ragdoll && posed) ragdoll->Restore();
  }
  // Only a fall makes bones dynamic and moving.
  if (looks == kEveryLook)
    for (const Ref<Rigidbody>& ref : rbs)
      if (Rigidbody* body = ref.Get()) {
        body->isKinematic = true;
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
      }
  SetBonesLive(false);
}

void StandingAllyPoolable::OnPoolSettle() {
  // Switched off now: what a hidden return stopped is switched on again for the next lending.
  hidden_.Restore();
  if (SceneObject* bar = hiddenBar_.Get()) bar->SetActive(true);
  hiddenBar_ = {};
  // Unseen in the pool: the looks shown or fallen in the last lending go back to rest now, so
  // the next landing need not.
  RestPose(std::exchange(posedLooks_, 0) | ShownLooks());
}

bool StandingAllyPoolable::OnPoolHide() {
  // A fallen figure's bodies are in the physics world: it is switched off at once.
  if (bonesLive_) return false;
  // Its components (the collider enemies find, the fighter) and the shown look's (the drawn
  // skin, the animator) stop now; the bones' own are off while the figure stands, and so the
  // ragdoll has no joints to drop before the figure is switched off.
  // By its exact type, not a cast: a platform's clearing asks this of thousands of components.
  const ComponentType* ragdollType = &TypeOf<Ragdoll>();
  auto ragdoll = [ragdollType](const Component& c) { return &c.Type() == ragdollType; };
  bool fits = hidden_.Add(Object(), this, ragdoll);
  if (SceneObject* shown = shownLook_.Get()) {
    if (fits && shown->ActiveSelf()) fits = hidden_.Add(*shown, this, ragdoll);
  } else {
    for (const Ref<SceneObject>& ref : mutantList)
      if (SceneObject* look = ref.Get(); fits && look && look->ActiveSelf())
        fits = hidden_.Add(*look, this, ragdoll);
  }
  if (!fits) {
    hidden_.Forget();
    return false;
  }
  hidden_.Hide();
  if (const Attacker* a = attacker.Get())
    if (SceneObject* bar = a->healthBar.Get(); bar && bar->ActiveSelf()) {
      bar->SetActive(false);
      hiddenBar_ = Ref<SceneObject>(bar);
    }
  return true;
}

void StandingAllyPoolable::OnPoolShow() {
  hidden_.Restore();
  // The bar stays off: a figure is lent with its bar hidden.
  hiddenBar_ = {};
}

void StandingAllyPoolable::DressForLanding(StandardPoolable& ally, int32_t look) {
  auto* standing = dynamic_cast<StandingAllyPoolable*>(&ally);
  if (!standing) return;
  // As ChangeMesh, but nothing is posed yet: the look stays hidden until the ally is lent.
  const uint32_t posed = standing->posedLooks_;
  standing->ChangeMesh(look);
  standing->posedLooks_ = posed;
}

void StandingAllyPoolable::OnPoolLeave() {
  RestoreFromTemplate();
  currentRequestDelay = requestDelay;
  PlayerView* player = PlayerView::Find();
  if (!player)
    WarnOnce(kNoPlayer,
             "the player controller is missing; the ally has no platform and is not counted");
  activePlatform = Ref<PlatformController>(player ? player->GetActivePlatform() : nullptr);
  if (PlatformController* platform = activePlatform.Get()) {
    clearedToken_ =
        platform->PlatformClearedEvent.Subscribe(this, &StandingAllyPoolable::OnPlatformCleared);
    clearedSource_ = activePlatform;
  } else if (player) {
    WarnOnce(kNoPlatform, "no active platform; the ally stands without enemies");
  }
  RequestEnemy();
  counted_ = player != nullptr;
  if (player) player->IncrementAlly();
  if (!alliesCanMove) {
    if (Animator* a = LookUpAnimator()) a->SetBool(Animator::kIdle, true);
    idling = true;
  }
  if (ListHolder* holder = ListHolder::instance.Get())
    holder->attackers.emplace_back(&Object());
  else
    WarnOnce(kNoListHolder, "no ListHolder; the ally is not listed as in play");
}

void StandingAllyPoolable::OnPoolReturn() {
  if (PlatformController* platform = clearedSource_.Get())
    platform->PlatformClearedEvent.Unsubscribe(clearedToken_);
  clearedSource_ = {};
  clearedToken_ = {};
  activePlatform = {};
  targetEnemy = {};
  // Only an ally that counted itself in takes itself off the count.
  if (PlayerView* player = PlayerView::Find(); player && counted_)
    player->DecrementAlly();
  else if (!player)
    WarnOnce(kNoPlayer, "the player controller is missing; the ally is not counted");
  counted_ = false;
  // A figure whose template names no die effect simply vanishes.
  if (!dieEffect.Get()) {
  } else if (PoolingManager* pools = PoolingManager::instance.Get()) {
    const Vec3 root = effectRoot ? effectRoot->Position() : Object().Position();
    if (StandardPoolable* effect = pools->Request(dieEffect))
      effect->Object().SetPosition(root + Vec3(0, 1, 0));
  } else {
    WarnOnce(kNoPools, "no PoolingManager; no die effect shown");
  }
  if (ListHolder* holder = ListHolder::instance.Get()) {
    auto& list = holder->attackers;
    const auto it = std::find(list.begin(), list.end(), Ref<SceneObject>(&Object()));
    if (it != list.end()) list.erase(it);
  } else {
    WarnOnce(kNoListHolder, "no ListHolder; the ally is not taken off the list in play");
  }
}

// Listens to the enemy it was given, so that another ally colliding with it makes this one ask
// again through OnEnemyCollided. Without a platform the current target stays.
void StandingAllyPoolable::RequestEnemy() {
  PlatformController* platform = activePlatform.Get();
  if (!platform) return;
  targetEnemy = Ref<EnemyController>(platform->RequestEnemy(Object().Position()));
  if (EnemyController* enemy = targetEnemy.Get())
    enemy->CollidedEvent.Subscribe(this, &StandingAllyPoolable::OnEnemyCollided);
}

void StandingAllyPoolable::GetEnemy() {
  const uint32_t mask = Physics().Layers().GetMask({"Enemy"});
  if (mask == 0) return;
  const int n = Physics().OverlapSphere(Object().Position(), kSearchRadius, mask, found_);
  if (n <= 0 || !found_[0]->Object().GetComponent<EnemyController>()) return;
  const int i = Random().Range(0, n - 1);
  targetEnemy = Ref<EnemyController>(
      found_[static_cast<size_t>(i)]->Object().GetComponent<EnemyController>());
}

void StandingAllyPoolable::OnUpdate() {
  if (insidePool) return;
  PlatformController* platform = activePlatform.Get();
  const float dt = Time().DeltaTime();
  if (platform && !platform->isBossPhase) {
    if (timer > 0) {
      timer -= dt;
    } else {
      targetEnemy = Ref<EnemyController>(platform->RequestEnemy(Object().Position()));
      timer = xTimer;
    }
  }
  const Vec3 pos = Object().Position();
  Vec3 v(0);
  if (const EnemyController* target = targetEnemy.Get()) {
    v = target->Object().Position() - pos;
  } else if (platform) {
    const AimRing* aim = AimRing::Find();
    if (!aim) WarnOnce(kNoAimLine, "no AimLine; allies without a target head for the centre");
    const float r = kInnerCircleShare * (aim ? aim->innerRadius : 0);
    const Vec3 c = platform->Object().Position() - pos;
    const float c2 = glm::dot(c, c);
    if (c2 > r * r) v = c - c / std::sqrt(c2) * r;
    currentRequestDelay -= dt;
    if (currentRequestDelay < 0) {
      currentRequestDelay = requestDelay;
      GetEnemy();
    }
  }
  if (glm::dot(v, v) <= kDeadZone) return;
  const float length = glm::length(v);
  const Vec3 d = length > kNormalizeEpsilon ? v / length : Vec3(0);
  if (d != Vec3(0)) Object().SetRotation(LookRotation(d));
  if (alliesCanMove) {
    // The player's boss unit closes in until the chibi boss at the centre is in its reach: one
    // that stopped at the allies' ring would stand out of reach and the fight would never end.
    const Attacker* unit = attacker.Get();
    const float stop =
        unit && unit->isBoss ? std::min(kBossStopDistance, unit->sphereRadius) : kBossStopDistance;
    const bool walks = !platform || !platform->isBossPhase ||
                       glm::length(pos - platform->Object().Position()) > stop;
    if (walks) {
      const Vec3 to = pos + d * speed * dt;
      // A target at or past the rim is followed only to the edge of where figures stand.
      Object().SetPosition(platform ? platform->StepOnTop(pos, to) : to);
    }
    Animator* a = LookUpAnimator();
    if (idling) {
      idling = false;
      if (a) {
        a->SetBool(Animator::kIdle, false);
        a->ResetTrigger(Animator::kRun);
      }
    }
  } else {
    if (Animator* a = LookUpAnimator()) a->SetBool(Animator::kIdle, true);
    idling = true;
  }
}

// An ally that made the collision itself keeps its target. Any other one stops listening to that
// enemy before it asks for a new one.
void StandingAllyPoolable::OnEnemyCollided(StandingAllyPoolable& collidedAlly) {
  if (&collidedAlly == this) return;
  if (EnemyController* enemy = targetEnemy.Get())
    enemy->CollidedEvent.Unsubscribe(this, &StandingAllyPoolable::OnEnemyCollided);
  RequestEnemy();
}

void StandingAllyPoolable::OnPlatformCleared() {
  const PlatformController* platform = activePlatform.Get();
  if (platform && platform->isBossPhase) {
    if (Animator* a = LookUpAnimator()) {
      a->SetBool(Animator::kIdle, false);
      a->ResetTrigger(Animator::kRun);
      a->SetTrigger(Animator::kWin);
    }
    return;
  }
  // The whole platform's allies go back together: only what is seen goes in this frame.
  DisposeHidden();
}

// Throws the bones of every variant, hidden ones too, which is why all looks are marked as posed
// for the next restore. Each body must stop being kinematic before the push, since a kinematic
// body ignores forces. Acceleration mode leaves mass out, so light and heavy bones get the same
// push.
void StandingAllyPoolable::Regdol(Vec3 dir) {
  posedLooks_ = kEveryLook;
  SetBonesLive(true);
  for (const Ref<Rigidbody>& ref : rbs) {
    Rigidbody* body = ref.Get();
    if (!body) continue;
    body->isKinematic = false;
    body->AddForce(dir * kRagdollPush, ForceMode::Acceleration);
    body->AddTorque(Random().InsideUnitSphere() * kRagdollSpin, ForceMode::Acceleration);
  }
}

// Running into an enemy other than its own target makes the ally hand that target back to the
// platform.
void StandingAllyPoolable::GetCollided(EnemyController& collidedEnemy) {
  if (insidePool) return;
  EnemyController* target = targetEnemy.Get();
  if (!target || target == &collidedEnemy) return;
  if (PlatformController* platform = activePlatform.Get()) platform->ReturnEnemy(*target);
}

void StandingAllyPoolable::GetSpiked() {
  if (insidePool) return;
  // The target goes back before Dispose, because OnPoolReturn clears both targetEnemy and
  // activePlatform.
  if (EnemyController* target = targetEnemy.Get())
    if (PlatformController* platform = activePlatform.Get()) platform->ReturnEnemy(*target);
  Dispose();
}

void StandingAllyPoolable::ChangeMesh(int32_t index) {
  // The look already shown stays as it is: hiding and showing it again would take its bones,
  // meshes and animator out of the world and put them back, for the same picture.
  for (size_t i = 0; i < mutantList.size(); ++i)
    if (SceneObject* o = mutantList[i].Get()) o->SetActive(static_cast<int32_t>(i) == index);
  const bool listed = index >= 0 && static_cast<size_t>(index) < mutantList.size();
  shownLook_ = listed ? mutantList[static_cast<size_t>(index)] : Ref<SceneObject>();
  if (index >= 0 && index < 32) posedLooks_ |= 1u << index;
  LookUpAnimator();
}

}  // namespace sky
