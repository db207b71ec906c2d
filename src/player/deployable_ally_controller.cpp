#include "player/deployable_ally_controller.h"

#include <algorithm>
#include <string>

#include "combat/standing_ally_poolable.h"
#include "core/logger.h"
#include "core/pool.h"
#include "core/pooling_manager.h"
#include "core/standard_poolable.h"
#include "engine/data/enum_names.h"
#include "engine/data/field_limits.h"
#include "engine/data/fields.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/services/random.h"
#include "engine/tween/tweens.h"
#include "level/enemy_count_controller.h"
#include "level/gate_controller.h"
#include "level/platform_controller.h"
#include "player/aim_line.h"
#include "player/ally_counter_poolable.h"
#include "player/flying_ally_poolable.h"
#include "player/group_count_poolable.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(DeployableAllyController);

namespace {
constexpr float kGrowInSeconds = 0.75f;
constexpr float kLaunchCradleScale = 1.5f;
constexpr float kFormationRadius = 0.75f;
constexpr float kLandingScatter = 1.25f;
// Standing figures a group in flight prepares a frame: a capped group is ready within a tenth
// of its flight, and no flight frame pays much for it.
constexpr int kPreparesPerFrame = 32;
constexpr Vec3 kDown{0, -1, 0};
}  // namespace

void DeployableAllyController::Reflect(Fields& f) {
  f("travelTime", travelTime, Positive().Max(60));
  f("curve", curve);
  f("cannonAlly", cannonAlly);
  f("flyingAllyRecipe", flyingAllyRecipe);
  f("standingAllyRecipe", standingAllyRecipe);
  f("allyCounterRecipe", allyCounterRecipe);
  f("mutantList", mutantList);
  f("maxAllies", maxAllies, Range(1, 10000));
  f("landSound", landSound);
  f("countRecipe", countRecipe);
}

void DeployableAllyController::OnCreate() {
  SceneObject* figure = cannonAlly.Get();
  if (!figure) return;
  // The figure starts at zero scale and grows to full size. The handle is kept because a shot can
  // come before the 0.75 seconds are up.
  figure->SetLocalScale(Vec3(0));
  tween = Tweens().Scale(*figure, Vec3(1), kGrowInSeconds);
}

void DeployableAllyController::OnDestroy() {
  // Gone mid-flight (a scene unloaded under it): the pool expects nothing more from it.
  if (expecting_ != 0) PrepareLanding(0);
}

// Each Missing value is one bit of warned_: after kNoPlayer and kNoPools it holds 1 | 2 = 3, and
// both return at once from then on.
void DeployableAllyController::WarnOnce(Missing what, const char* message) {
  if (warned_ & what) return;
  warned_ |= what;
  Logger::Log("DeployableAllyController on " + Object().Name() + ": " + message,
              Logger::LogLevel::Warning, &Object());
}

void DeployableAllyController::Shoot(Vec3 startPos, Vec3 endPos, float height) {
  flyRoutine = StartRoutine(FlyRoutine(startPos, endPos, height));
}

Routine DeployableAllyController::FlyRoutine(Vec3 start, Vec3 end, float height) {
  // The group in flight counts as one ally until it is cleaned up.
  if (PlayerController* player = PlayerController::instance.Get()) {
    player->IncrementAlly();
    targetPlatform = player->GetActivePlatform();
    if (PlatformController* platform = targetPlatform.Get())
      platform->PlatformClearedEvent.Subscribe(this, &DeployableAllyController::CleanUp);
  } else {
    WarnOnce(kNoPlayer, "no PlayerController; the flight is not counted as an ally");
  }

  SceneObject& group = Object();
  group.SetParent(nullptr, true);
  group.SetLocalScale(Vec3(1));
  tween.Kill(false);
  if (SceneObject* figure = cannonAlly.Get()) Destroy(*figure);

  AddAlly();
  if (SceneObject* c = cradle.Get()) c->SetLocalScale(Vec3(kLaunchCradleScale));
  if (PoolingManager* pools = PoolingManager::instance.Get(); pools && countRecipe) {
    countLabel = Ref<GroupCountPoolable>(pools->Request<GroupCountPoolable>(countRecipe));
    const PlatformController* target = targetPlatform.Get();
    if (GroupCountPoolable* label = countLabel.Get())
      label->Follow(group, HeadCount(), target ? target->enemyCounter.Get() : nullptr);
  }

  float currentTravelTime = 0;
  const Vec3 startingForward = group.Forward();
  const Vec3 startingUp = group.Up();

  while (currentTravelTime < travelTime) {
    currentTravelTime += Time().DeltaTime();
    const Pose pose =
        FlightPose(start, end, height, startingForward, startingUp, currentTravelTime);
    group.SetPositionAndRotation(pose.position, pose.rotation);
    // A group whose platform the player has left will not land.
    const PlayerController* player = PlayerController::instance.Get();
    const bool landsHere = player && player->GetActivePlatform() == targetPlatform.Get();
    PrepareLanding(landsHere ? HeadCount() : 0);
    co_await NextFrame();
  }
  Land();
}

DeployableAllyController::Pose DeployableAllyController::FlightPose(Vec3 start, Vec3 end,
                                                                    float height,
                                                                    Vec3 startingForward,
                                                                    Vec3 startingUp,
                                                                    float elapsed) const {
  // The nose turns from the launch heading to straight down while the up vector turns to the
  // horizontal launch heading, so the group comes down nose first on the aim point.
  const Vec3 endingUp = Normalized(Vec3(startingForward.x, 0, startingForward.z));
  const float a = curve.Evaluate(elapsed / travelTime);
  const float turn = std::clamp(a, 0.0f, 1.0f);
  return {AimLine::Parabola(start, end, height, a),
          LookRotation(Slerp(startingForward, kDown, turn), Slerp(startingUp, endingUp, turn))};
}

DeployableAllyController::Sphere DeployableAllyController::TriggerSphere() const {
  const SphereCollider* collider = Object().GetComponent<SphereCollider>();
  if (!collider) return {};
  return {collider->center, std::max(collider->radius, 0.0f)};
}

void DeployableAllyController::Land() {
  PlayerController* player = PlayerController::instance.Get();
  if (!player) WarnOnce(kNoPlayer, "no PlayerController; the group lands where it is");
  // Without a player controller there is no other platform it could have moved on to.
  const PlatformController* active = player ? player->GetActivePlatform() : nullptr;
  const bool onTarget = targetPlatform.Get() == active;

  int32_t landed = 0;
  if (onTarget) {
    PoolingManager* pools = PoolingManager::instance.Get();
    if (!pools) WarnOnce(kNoPools, "no PoolingManager; no one lands");
    std::vector<Ref<StandardPoolable>>& standing = landing_;
    standing.clear();
    if (pools) {
      standing.reserve(flyingAllyList.size());
      for (const Ref<StandardPoolable>& ref : flyingAllyList) {
        const StandardPoolable* flying = ref.Get();
        if (!flying) continue;
        StandardPoolable* ally = pools->Request(standingAllyRecipe);
        if (!ally) {
          WarnOnce(kNoStandingAlly, "no standing ally from standingAllyRecipe; no one lands");
          break;
        }
        // Separate statements: the scatter's x is drawn before its z.
        const float rx = Random().Range(-kLandingScatter, kLandingScatter);
        const float rz = Random().Range(-kLandingScatter, kLandingScatter);
        Vec3 at = flying->Object().Position() + Vec3(rx, 0, rz);
        // The platform keeps its figures on its top, whatever reach the aim and the scatter have.
        if (const PlatformController* top = targetPlatform.Get()) at = top->LandingPoint(at);
        ally->Object().SetPosition(at);
        standing.emplace_back(ally);
      }
    }
    for (const Ref<StandardPoolable>& ref : standing)
      if (auto* ally = dynamic_cast<StandingAllyPoolable*>(ref.Get())) ally->ChangeMesh(meshIndex);
    landed = static_cast<int32_t>(standing.size());
    if (pools) {
      // One number per platform: a group landing where allies already fight joins their count.
      const Pool* counters = pools->FindPool(allyCounterRecipe.Get());
      if (auto* counter = AllyCounterPoolable::LentFor(counters, targetPlatform.Get())) {
        counter->AddAllies(standing);
      } else if ((counter = pools->Request<AllyCounterPoolable>(allyCounterRecipe))) {
        counter->platform = targetPlatform;
        counter->SetAllies(standing);
      } else {
        WarnOnce(kNoCounter, "no AllyCounterPoolable from allyCounterRecipe; no head-count shown");
      }
    }
    standing.clear();
  }
  // Those that were prepared for it have just been lent.
  PrepareLanding(0);

  flyRoutine = {};
  ReportLanding(onTarget, landed);
  CleanUp();
}

Pool* DeployableAllyController::LandingPool() const {
  const PoolingManager* pools = PoolingManager::instance.Get();
  return pools ? pools->FindPool(standingAllyRecipe.Get()) : nullptr;
}

void DeployableAllyController::PrepareLanding(int32_t heads) {
  Pool* pool = LandingPool();
  if (!pool) return;
  if (heads != expecting_) {
    pool->Expect(heads - expecting_);
    expecting_ = heads;
  } else if (heads == 0) {
    return;  // nothing asked for and nothing to give up
  }
  pool->Prepare(heads > 0 ? kPreparesPerFrame : 0, &StandingAllyPoolable::DressForLanding,
                meshIndex);
}

void DeployableAllyController::ReportLanding(bool landed, int32_t allies) {
  TraceLine("landing", {{"allies", allies}, {"variant", meshIndex}, {"landed", landed}});
  // Before the player hears of it: the last landing starts the boss fight and its sounds.
  if (landed) landSound.Play(*this);
  if (PlayerController* player = PlayerController::instance.Get())
    player->DeployableAllyLanded(*this);
}

int32_t DeployableAllyController::CountAfter(const GateController& gate, int32_t before) const {
  // A chain of gates can ask for billions of figures; the group holds at most maxAllies.
  return std::min(gate.Evaluate(before), std::max(maxAllies, before));
}

void DeployableAllyController::OnTriggerEnter(Collider& other) {
  // A group without figures is still in the cannon or already over; gates mean nothing to it.
  if (flyingAllyList.empty() || cleanedUp_) return;
  const GateController* gate = GateController::Of(other);
  if (!gate) return;

  const int32_t before = HeadCount();
  const int32_t after = CountAfter(*gate, before);
  meshIndex = gate->DecideMesh(meshIndex);
  ChangeMesh(meshIndex);
  TraceLine("gate", {{"function", EnumName(gate->config.function)},
                     {"value", gate->config.value},
                     {"before", before},
                     {"after", after},
                     {"variant", meshIndex}});
  gate->PlayPassSound();
  if (GroupCountPoolable* label = countLabel.Get()) label->Change(before, after);
  if (after == before) return;
  if (after == 0) {
    ReportLanding(false, 0);
    CleanUp();
    return;
  }
  while (HeadCount() > after) RemoveAlly();
  // AddAlly may hand out nothing (no pool); stop rather than spin.
  for (int32_t count = HeadCount(); count < after; ++count) AddAlly();
  SortAllies();
}

void DeployableAllyController::AddAlly() {
  // The cap keeps every later landing and every frame of the flight bounded.
  if (HeadCount() >= maxAllies) return;
  PoolingManager* pools = PoolingManager::instance.Get();
  if (!pools) {
    WarnOnce(kNoPools, "no PoolingManager; the group flies without figures");
    return;
  }
  StandardPoolable* ally = pools->Request(flyingAllyRecipe);
  if (!ally) {
    WarnOnce(kNoFlyingAlly, "no flying ally from flyingAllyRecipe");
    return;
  }
  SceneObject* holder = Object().Child(meshIndex);
  if (!holder) {
    WarnOnce(kNoCradle, "no child at the variant's index to hold the figures; the root holds them");
    holder = &Object();
  }
  cradle = holder;
  SceneObject& figure = ally->Object();
  figure.SetParent(holder, false);
  figure.SetLocalPosition(Vec3(0));
  figure.SetLocalRotation(Quat(1, 0, 0, 0));
  figure.SetLocalScale(Vec3(1));
  flyingAllyList.emplace_back(ally);
  // All figures are set, not just the new one, as earlier ones may have joined under another
  // variant.
  for (const Ref<StandardPoolable>& ref : flyingAllyList)
    if (auto* flying = dynamic_cast<FlyingAllyPoolable*>(ref.Get())) flying->ChangeMesh(meshIndex);
}

void DeployableAllyController::RemoveAlly(bool hidden) {
  if (flyingAllyList.empty()) return;
  const Ref<StandardPoolable> oldest = flyingAllyList.front();
  flyingAllyList.erase(flyingAllyList.begin());
  if (StandardPoolable* ally = oldest.Get()) hidden ? ally->DisposeHidden() : ally->Dispose();
}

void DeployableAllyController::RemoveAllAllies() {
  // The whole group goes back together (it landed, or its platform was cleared): only what is
  // seen of it goes in this frame.
  while (!flyingAllyList.empty()) RemoveAlly(true);
}

// AddAlly puts new figures at the holder's centre; they are spread out only here. The first stays
// at the centre and the others get a random point in a disc of the holder's XY plane: (0.6, -0.4)
// on the unit circle becomes (0.45, -0.3, 0). Each call draws afresh, so figures already placed
// move too.
void DeployableAllyController::SortAllies() {
  for (size_t i = 0; i < flyingAllyList.size(); ++i) {
    StandardPoolable* ally = flyingAllyList[i].Get();
    if (!ally) continue;
    Vec3 at(0);
    if (i > 0) {
      const Vec2 c = Random().InsideUnitCircle();
      at = Vec3(kFormationRadius * c.x, kFormationRadius * c.y, 0);
    }
    ally->Object().SetLocalPosition(at);
  }
}

void DeployableAllyController::ChangeMesh(int32_t index) {
  for (const Ref<SceneObject>& variant : mutantList)
    if (SceneObject* o = variant.Get()) o->SetActive(false);
  if (index >= 0 && static_cast<size_t>(index) < mutantList.size())
    if (SceneObject* o = mutantList[static_cast<size_t>(index)].Get()) o->SetActive(true);
}

void DeployableAllyController::CleanUp() {
  // A gate, the platform's clearing and the landing may each end the group; only the first does.
  if (cleanedUp_) return;
  cleanedUp_ = true;
  if (flyRoutine) StopRoutine(flyRoutine);
  flyRoutine = {};
  if (PlatformController* platform = targetPlatform.Get())
    platform->PlatformClearedEvent.Unsubscribe(this, &DeployableAllyController::CleanUp);
  RemoveAllAllies();
  PrepareLanding(0);
  if (GroupCountPoolable* label = countLabel.Get()) label->Dispose();
  countLabel = {};
  if (PlayerController* player = PlayerController::instance.Get()) player->DecrementAlly();
  Destroy(Object());
}

}  // namespace sky
