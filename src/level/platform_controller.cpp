#include "level/platform_controller.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/list_holder.h"
#include "core/logger.h"
#include "core/pooling_manager.h"
#include "engine/anim/animator.h"
#include "engine/data/fields.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"
#include "level/aim_ring.h"
#include "level/enemy_controller.h"
#include "level/enemy_count_controller.h"
#include "level/level_manager.h"
#include "level/platform_figures.h"
#include "level/player_view.h"

namespace sky {

SKY_REGISTER_COMPONENT(PlatformController);

namespace {
constexpr float kRegularEnemySpread =
    3;                              // radius of the disc a regular platform's enemies stand in
constexpr float kBossEnemyRun = 5;  // how far a boss platform's enemies run outwards
constexpr float kBossRunSeconds = 1;
constexpr float kBossDropSeconds = 1.2f;
constexpr float kSpikeInnerFactor = 1.5f;  // spikes keep out of the inner part of the aim ring
constexpr float kGateTilt = -75;           // about the gate's own x: its face tips up
constexpr int kRingCount = 3;
// Room in the cleared event made when the platform becomes the active one: three capped groups
// and the few others that listen.
constexpr size_t kClearListeners = 3 * 300 + 64;
constexpr float kClaimReach = 1000;     // squared distance within which an ally may claim an enemy
constexpr int32_t kHealthPerUnit = 10;  // a boss unit's health per ally or enemy merged into it
constexpr float kBossGrowth = 3;        // a boss unit's scale and reach factor
constexpr float kBossGrowSeconds = 1;
constexpr int32_t kFigureVariantEnd = 5;  // the boss unit shows one of the variants 1 to 4
constexpr float kRimSlack = 0.01f;        // how far past the standing circle still counts as on it

Vec3 YawDirection(float degrees) {
  const float r = glm::radians(degrees);
  return {std::sin(r), 0, std::cos(r)};
}

// `v` turned about the world vertical axis by `degrees`.
Vec3 Yawed(Vec3 v, float degrees) {
  const float r = glm::radians(degrees);
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

void Warn(const SceneObject& object, const std::string& message) {
  Logger::Log("PlatformController on " + object.Name() + ": " + message, Logger::LogLevel::Warning,
              &object);
}
}  // namespace

void LevelPhase::Reflect(Fields& f) {
  f("enemyCount", enemyCount, Range(0, 1000));
  f("spikeCount", spikeCount, Range(0, 1000));
  f("gates", gates, MaxItems(64));
}

void PlatformController::Reflect(Fields& f) {
  f("firstLayerOffset", firstLayerOffset, kWorldPosition);
  f("secondLayerOffset", secondLayerOffset, kWorldPosition);
  f("thirdLayerOffset", thirdLayerOffset, kWorldPosition);
  f("gatePrefab", gatePrefab);
  f("enemyPrefab", enemyPrefab);
  f("chibiBossPrefab", chibiBossPrefab);
  f("spikePrefab", spikePrefab);
  f("platforms", platforms, MaxItems(16));
  f("standingAllyRecipe", standingAllyRecipe);
  f("standingRadius", standingRadius, NonNegative().Max(1000));
  f("bossConvertSound", bossConvertSound);
}

void PlatformController::DeclareNeeds(Needs& needs) const {
  needs.OnObjectOrActiveChild<EnemyCountController>(
      "the platform shows how many of its enemies are left on it");
}

void PlatformController::OnCreate() {
  enemyCounter = Object().GetComponentInChildren<EnemyCountController>();
  if (!enemyCounter)
    Warn(Object(), "no EnemyCountController on it or an active child; the count is not shown");
}

void PlatformController::InitAsRegularPhase(const LevelPhase& phase,
                                            const GateController::BaseGateSize& baseGateSize,
                                            Theme theme) {
  SetUpTheme(theme);
  enemyCount = phase.enemyCount;
  startingEnemyCount = phase.enemyCount;
  PlaceRegularEnemies(phase.enemyCount, Animator::kRunEnd);
  ShowEnemyCount();
  SetUpSpikes(phase);
  SetUpGates(phase, baseGateSize);
  Deactivate();
}

void PlatformController::InitAsBossPhase(const LevelPhase& phase,
                                         const GateController::BaseGateSize& baseGateSize,
                                         Theme theme) {
  isBossPhase = true;
  bossPhase_ = phase;
  SetUpTheme(theme);
  SetUpSpikes(phase);
  SetUpGates(phase, baseGateSize);
  InitEnemies();
  ShowEnemyCount();
  Deactivate();
}

void PlatformController::InitEnemies() {
  // The level manager passes its boss phase in; a platform set up without one uses what it got.
  const LevelManager* level = LevelManager::instance.Get();
  const int32_t n = level ? level->bossPhase.enemyCount : bossPhase_.enemyCount;
  const Vec3 p = Object().Position();
  SceneObject* prototype = enemyPrefab.Prototype();
  if (n > 0 && !prototype) Warn(Object(), "no enemyPrefab; no boss enemies placed");
  for (int32_t i = 0; prototype && i < n; ++i) {
    const Vec2 c = Random().InsideUnitCircle();
    const Vec3 d = YawDirection(Random().Range(0.0f, 360.0f));
    SceneObject& clone = GetWorld().Instantiate(*prototype, enemyParent.Get());
    clone.SetLocalPosition({p.x + c.x, p.y, p.z + c.y});
    EnemyController* enemy = clone.GetComponent<EnemyController>();
    if (!enemy) continue;  // a template made in code may lack it; data cannot
    Animator* animator = EnemyAnimator(*enemy);
    if (animator) animator->SetTrigger(Animator::kRun);
    const Vec3 runTo{p.x + c.x + kBossEnemyRun * d.x, p.y + c.y, p.z + c.y + kBossEnemyRun * d.z};
    // The facility's default ease: no SetEase.
    Tweens()
        .MoveLocal(clone, runTo, kBossRunSeconds)
        .OnComplete([runner = Ref<Animator>(animator)] {
          if (Animator* a = runner.Get()) {
            a->SetTrigger(Animator::kRunEnd);
            a->ResetTrigger(Animator::kRun);
          }
        });
    // Started second, so it is applied after the move each frame and owns the height.
    Tweens().MoveLocalY(clone, 0, kBossDropSeconds).SetEase(Ease::Linear);
    enemyList.emplace_back(enemy);
    enemy->CollidedEvent.Subscribe(this, &PlatformController::OnEnemyCollided, enemy);
  }
  enemyCount = n;
  startingEnemyCount = n;
}

void PlatformController::Activate() {
  // Every ally that lands here listens for the clear; joining must not grow the list mid-fight.
  PlatformClearedEvent.Reserve(kClearListeners);
  SetContainersActive(true);
}

void PlatformController::Deactivate() {
  SetContainersActive(false);
}

void PlatformController::SetContainersActive(bool active) {
  for (const Ref<SceneObject>& container : {enemyParent, gateParent, spikeParent})
    if (container) container->SetActive(active);
  if (enemyCounter) enemyCounter->Object().SetActive(active);
}

Vec3 PlatformController::LandingPoint(Vec3 point) const {
  const Vec3 centre = Object().Position();
  const Vec2 offset(point.x - centre.x, point.z - centre.z);
  const float r = glm::length(offset);
  if (r <= standingRadius) return {point.x, centre.y, point.z};
  // Folded rather than pushed onto the rim, so a crowd aimed at the edge does not line it.
  const float folded = std::max(0.0f, 2 * standingRadius - r);
  const Vec2 at = offset * (folded / r);
  return {centre.x + at.x, centre.y, centre.z + at.y};
}

Vec3 PlatformController::StepOnTop(Vec3 from, Vec3 to) const {
  const Vec3 centre = Object().Position();
  const Vec2 was(from.x - centre.x, from.z - centre.z);
  const Vec2 offset(to.x - centre.x, to.z - centre.z);
  const float r2 = glm::dot(offset, offset);
  const float limit2 = standingRadius * standingRadius;
  // A figure held at the rim stands on the top, whatever the rounding of its last hold.
  const float onTop = standingRadius + kRimSlack;
  if (r2 <= limit2 || glm::dot(was, was) > onTop * onTop) return to;
  const Vec2 at = offset * (standingRadius / std::sqrt(r2));
  return {centre.x + at.x, to.y, centre.z + at.y};
}

EnemyController* PlatformController::RequestEnemy(Vec3 pos) {
  EnemyController* best = nullptr;
  size_t bestAt = 0;
  float bestD = kClaimReach;
  for (size_t i = 0; i < enemyList.size(); ++i) {
    EnemyController* enemy = enemyList[i].Get();
    if (!enemy) break;
    const Vec3 offset = enemy->Object().Position() - pos;
    const float d = glm::dot(offset, offset);
    if (d < bestD) {
      best = enemy;
      bestAt = i;
      bestD = d;
    }
  }
  if (best) enemyList.erase(enemyList.begin() + static_cast<std::ptrdiff_t>(bestAt));
  return best;
}

void PlatformController::ReturnEnemy(EnemyController& enemy) {
  enemyList.emplace_back(&enemy);
}

void PlatformController::OnEnemyDeath(EnemyController& enemy) {
  // Every entry: an enemy handed back twice must not stay on offer once it is dead.
  std::erase(enemyList, Ref<EnemyController>(&enemy));
  --enemyCount;
  if (enemyCount == 0) {
    PlatformClearedEvent.Raise();
    AnnounceSettled();
  }
  ShowEnemyCount();
}

void PlatformController::HideGates() {
  if (gateParent) gateParent->SetActive(false);
}

void PlatformController::ResetPlatform() {
  AnnounceSettled();
  DestroyEnemies();
  enemyList.clear();
  if (isBossPhase) {
    if (gateParent) gateParent->SetActive(true);
    if (spikeParent) spikeParent->SetActive(true);  // those not yet fired wait for the next crowd
    if (SceneObject* prototype = chibiBossPrefab.Prototype()) {
      SpawnChibiBoss(*prototype, kHealthPerUnit * startingEnemyCount);
    } else {
      Warn(Object(), "no chibiBossPrefab; the retry has no chibi boss");
    }
    return;
  }
  // No trigger this time: the rebuilt enemies simply stand.
  PlaceRegularEnemies(startingEnemyCount, AnimParameter{});
  enemyCount = startingEnemyCount;
  ShowEnemyCount();
}

void PlatformController::BossSapwnPoint() {
  mergedAllies_ = 0;
  // The spikes are a hazard for the landing crowd; once it is merged, a spike would end the boss
  // fight in its first second, so the unfired ones go with the gates.
  if (isBossPhase && spikeParent) spikeParent->SetActive(false);
  PlayerBossSpawn();
  if (isBossPhase) {
    // A retry's chibi boss was made from the phase's whole crowd.
    const int32_t enemies = isFisrt ? startingEnemyCount : static_cast<int32_t>(enemyList.size());
    TraceLine("boss", {{"allies", mergedAllies_}, {"enemies", enemies}});
  }
  if (isFisrt) {
    LookAtPlayerBoss();
    return;
  }
  SceneObject* prototype = chibiBossPrefab.Prototype();
  if (!prototype) {
    // Without a boss to merge into, the enemies stay and keep counting, so the platform can
    // still be cleared.
    Warn(Object(), "no chibiBossPrefab; the enemies are not merged into a chibi boss");
    return;
  }
  isFisrt = true;
  const int32_t unclaimed = static_cast<int32_t>(enemyList.size());
  DestroyEnemies();
  if (enemyCounter) enemyCounter->Object().SetActive(false);
  enemyCount = 1;
  enemyList.clear();
  SpawnChibiBoss(*prototype, kHealthPerUnit * unclaimed);
  LookAtPlayerBoss();
}

void PlatformController::PlayerBossSpawn() {
  if (!isBossPhase) return;
  // Everything is checked before the first ally is disposed: allies are only taken out of play
  // when their boss unit can be made.
  ListHolder* holder = ListHolder::instance.Get();
  if (!holder) {
    Warn(Object(), "no ListHolder in the scene; no player boss unit made");
    return;
  }
  const PlatformFigures* figures = PlatformFigures::Installed();
  if (!figures) {
    Warn(Object(), "no fighting figures installed; no player boss unit made");
    return;
  }
  PoolingManager* pools = PoolingManager::instance.Get();
  if (!pools) {
    Warn(Object(), "no PoolingManager in the scene; no player boss unit made");
    return;
  }
  if (!standingAllyRecipe) {
    Warn(Object(), "no standingAllyRecipe; no player boss unit made");
    return;
  }
  if (!pools->FindPool(standingAllyRecipe.Get())) {
    Warn(Object(), "the PoolingManager has no pool for standingAllyRecipe \"" +
                       standingAllyRecipe.name + "\"; no player boss unit made");
    return;
  }

  // Walked as a copy: a disposed ally takes itself off the holder's list.
  const std::vector<Ref<SceneObject>> allies = holder->attackers;
  int32_t n = 0;
  const SceneObject* first = nullptr;
  for (const Ref<SceneObject>& ally : allies) {
    // An object destroyed with its scene is no ally in play.
    if (!ally) continue;
    if (!first) first = ally.Get();
    ++n;
  }
  if (!first) {
    // Nobody to merge and nowhere to stand: no unit, and the unit of an earlier landing (back in
    // its pool, perhaps lent again as a plain ally) is no longer the player's boss.
    currrntPlayerBoss = {};
    return;
  }
  const Vec3 at = first->Position();
  for (const Ref<SceneObject>& ally : allies)
    if (ally) figures->DisposeAlly(*ally);

  StandardPoolable* lent = pools->Request(standingAllyRecipe);
  if (!lent) return;  // the pool has said why
  SceneObject& boss = lent->Object();
  currrntPlayerBoss = &boss;
  boss.SetPosition(at);
  GrowToBossSize(boss);
  mergedAllies_ = n;
  const int32_t hp = kHealthPerUnit * n;
  if (!figures->MakePlayerBoss(boss, hp, kBossGrowth)) {
    Warn(Object(),
         "the standing ally of standingAllyRecipe has no Attacker; the player boss "
         "unit fights as a plain ally");
  }
  const int32_t figure = Random().Range(1, kFigureVariantEnd);
  figures->ShowLook(*lent, figure);
  bossConvertSound.Play(*this);
}

void PlatformController::OnStart() {
  // Never removed: the platform lives as long as the scene.
  if (PlayerView* player = PlayerView::Find())
    player->FinalGroupLandedEvent.Subscribe(this, &PlatformController::BossSapwnPoint);
}

void PlatformController::PlaceRegularEnemies(int32_t count, AnimParameter trigger) {
  const Vec3 p = Object().Position();
  SceneObject* prototype = enemyPrefab.Prototype();
  if (count > 0 && !prototype) Warn(Object(), "no enemyPrefab; no enemies placed");
  for (int32_t i = 0; prototype && i < count; ++i) {
    const Vec2 c = Random().InsideUnitCircle();
    SceneObject& clone = GetWorld().Instantiate(*prototype);
    clone.SetPosition({p.x + kRegularEnemySpread * c.x, p.y, p.z + kRegularEnemySpread * c.y});
    clone.SetParent(enemyParent.Get(), true);
    EnemyController* enemy = clone.GetComponent<EnemyController>();
    if (!enemy) continue;  // a template made in code may lack it; data cannot
    if (trigger)
      if (Animator* animator = EnemyAnimator(*enemy)) animator->SetTrigger(trigger);
    enemyList.emplace_back(enemy);
    enemy->CollidedEvent.Subscribe(this, &PlatformController::OnEnemyCollided, enemy);
  }
}

void PlatformController::DestroyEnemies() {
  if (!enemyParent) return;
  // Destruction waits for the end of the frame; the copy keeps the walk off the live list.
  const std::vector<SceneObject*> children(enemyParent->Children().begin(),
                                           enemyParent->Children().end());
  for (SceneObject* child : children)
    if (child->GetComponent<EnemyController>()) Destroy(*child);
}

void PlatformController::SpawnChibiBoss(const SceneObject& prototype, int32_t hp) {
  SceneObject& boss = GetWorld().Instantiate(prototype, enemyParent.Get());
  chibiBoss = &boss;
  const PlatformFigures* figures = PlatformFigures::Installed();
  if (!figures || !figures->ArmChibiBoss(boss, hp))
    Warn(Object(), "chibiBossPrefab has no Defender; the chibi boss keeps no health");
  boss.SetPosition(Object().Position());
  GrowToBossSize(boss);
}

void PlatformController::LookAtPlayerBoss() {
  if (!currrntPlayerBoss || !chibiBoss) return;
  if (const PlatformFigures* figures = PlatformFigures::Installed())
    figures->FaceUnit(*chibiBoss, *currrntPlayerBoss);
}

void PlatformController::GrowToBossSize(SceneObject& unit) {
  Tweens().Scale(unit, Vec3(kBossGrowth), kBossGrowSeconds).From(Vec3(0)).SetEase(Ease::Linear);
}

void PlatformController::AnnounceSettled() {
  if (LevelManager* level = LevelManager::instance.Get()) level->PlatformSettledEvent.Raise();
}

void PlatformController::OnEnemyCollided(EnemyController* enemy, StandingAllyPoolable&) {
  OnEnemyDeath(*enemy);
}

void PlatformController::SetUpTheme(Theme theme) {
  const size_t shown = static_cast<size_t>(theme);
  for (size_t i = 0; i < platforms.size(); ++i)
    if (platforms[i]) platforms[i]->SetActive(i == shown);
  enemyParent = Ref<SceneObject>(&MakeContainer("EnemyParent"));
  gateParent = Ref<SceneObject>(&MakeContainer("GateParent"));
  spikeParent = Ref<SceneObject>(&MakeContainer("SpikeParent"));
}

SceneObject& PlatformController::MakeContainer(const char* name) {
  // Made at the world origin and kept there: a position local to it is a world position.
  SceneObject& container = GetScene().CreateObject(name);
  container.SetParent(&Object(), true);
  return container;
}

void PlatformController::SetUpSpikes(const LevelPhase& phase) {
  if (phase.spikeCount <= 0) return;
  const AimRing* aim = AimRing::Find();
  if (!aim) {
    // The spikes' ring is the aim ring; without the aim line there is nowhere sound to put them.
    Warn(Object(), "no AimLine in the scene; no spikes placed");
    return;
  }
  SceneObject* prototype = spikePrefab.Prototype();
  if (!prototype) {
    Warn(Object(), "no spikePrefab; no spikes placed");
    return;
  }
  const Vec3 p = Object().Position();
  for (int32_t i = 0; i < phase.spikeCount; ++i) {
    const Vec3 d = YawDirection(Random().Range(0.0f, 360.0f));
    const float r = Random().Range(kSpikeInnerFactor * aim->innerRadius, aim->outerRadius);
    SceneObject& spike = GetWorld().Instantiate(*prototype, spikeParent.Get());
    spike.SetPosition(p + d * r);
  }
}

void PlatformController::SetUpGates(const LevelPhase& phase,
                                    const GateController::BaseGateSize& baseGateSize) {
  std::vector<GateController::GateConfig> rings[kRingCount];
  for (const GateController::GateConfig& config : phase.gates) {
    const int layer = static_cast<int>(config.layer);
    if (layer >= 0 && layer < kRingCount) rings[layer].push_back(config);
  }
  LayOutRing(std::move(rings[0]), firstLayerOffset, baseGateSize);
  LayOutRing(std::move(rings[1]), secondLayerOffset, baseGateSize);
  LayOutRing(std::move(rings[2]), thirdLayerOffset, baseGateSize);
}

void PlatformController::LayOutRing(std::vector<GateController::GateConfig> ring, Vec3 offset,
                                    const GateController::BaseGateSize& baseGateSize) {
  Shuffle(ring, Random());
  const int n = static_cast<int>(ring.size());
  if (n == 0) return;
  SceneObject* prototype = gatePrefab.Prototype();
  if (!prototype) {
    Warn(Object(), "no gatePrefab; no gates placed");
    return;
  }
  const float step = 360.0f / static_cast<float>(n);
  const float jitter = step * 0.25f;
  const Vec3 p = Object().Position();
  for (int k = 0; k < n; ++k) {
    const float nominal = step * static_cast<float>(k);
    const float yaw = Random().Range(nominal - jitter, nominal + jitter);
    const Vec3 o = Yawed(offset, yaw);
    const Vec3 facing = Normalized(Vec3(o.x, 0, o.z));
    SceneObject& gate = GetWorld().Instantiate(*prototype);
    // A ring straight above or below the centre has no outward direction: the gate keeps the
    // template's turn rather than one built from a zero vector.
    const Quat rotation = facing == Vec3(0) ? gate.Rotation() : LookRotation(facing, kUp);
    gate.SetPositionAndRotation(p + o, rotation);
    gate.SetParent(gateParent.Get(), true);
    if (GateController* controller = gate.GetComponent<GateController>())
      controller->Init(ring[k], baseGateSize);
    gate.SetRotation(gate.Rotation() * AngleAxis(kGateTilt, kRight));
  }
}

void PlatformController::ShowEnemyCount() {
  if (EnemyCountController* counter = enemyCounter.Get()) counter->UpdateEnemyCount(enemyCount);
}

Animator* PlatformController::EnemyAnimator(const EnemyController& enemy) {
  const PlatformFigures* figures = PlatformFigures::Installed();
  return figures ? figures->EnemyAnimator(enemy.Object()) : nullptr;
}

}  // namespace sky
