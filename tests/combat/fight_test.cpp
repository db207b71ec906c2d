// The fight between standing allies and enemies: who a reach check strikes and when, what a death
// does (and does only once), the boss units' health bars and labels, and units that go on without
// the platform, pooled ally or player controller they would call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/attacker.h"
#include "combat/boss_controller.h"
#include "combat/chibi_boss.h"
#include "combat/defender.h"
#include "combat/standing_ally_poolable.h"
#include "core/logger.h"
#include "core/pooling_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/data/assets.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/services/haptics.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "level/enemy_controller.h"
#include "level/platform_controller.h"
#include "player/player_controller.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// The allies come from a real pool, so a death can be seen going back to it; the die effect has
// a pool of its own.
void WriteData(const test::TempDataDir& dir) {
  dir.Write("build.json", R"({"scenes": ["Stage"]})");
  dir.Write("templates/Ally.json", R"({"components": [
      {"type": "StandingAllyPoolable"},
      {"type": "Attacker", "sphereRadius": 2, "health": 10, "maxHp": 10, "damage": 4,
       "attackCooldown": 0.5},
      {"type": "SphereCollider", "radius": 0.3}],
    "children": [{"name": "Figure", "components": [{"type": "Animator"}]}]})");
  dir.Write("templates/Burst.json", R"({"components": [
      {"type": "ParticleEffect", "duration": 0.05, "lifetime": 0.05, "burstCount": 3},
      {"type": "ParticlePoolable"}]})");
  dir.Write("assets/PoolRecipe/Allies.json",
            R"({"startingPoolSize": 4, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  dir.Write("assets/PoolRecipe/Bursts.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "Burst"})");
  dir.Write("scenes/Stage.json", R"({"objects": [{"name": "Pools", "components": [
      {"type": "PoolingManager", "poolRecipes": ["Allies", "Bursts"]}]}]})");
}

// The fight values a test enemy is given.
struct EnemyStats {
  float health = 10;
  float damage = 3;
  float cooldown = 0.5f;
  float radius = 2;
};

class FightTest : public testing::Test {
 protected:
  void SetUp() override {
    Logger::SetWatcher([this](std::string_view text, Logger::LogLevel level, const SceneObject*) {
      if (level == Logger::LogLevel::Warning) warnings.emplace_back(text);
    });
    world.Haptics().SetObserver([this](HapticStrength) { ++pulses; });
    world.Audio().SetObserver([this](std::string_view name) { sounds.emplace_back(name); });
  }
  void TearDown() override {
    Logger::SetWatcher({});
    StandingAllyPoolable::alliesCanMove = true;
  }

  void LoadPools() {
    WriteData(dir);
    ASSERT_TRUE(test::EnterFirstScene(world, dir.Path(), assets));
    pools = PoolingManager::instance.Get();
    ASSERT_TRUE(pools);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  // A platform counting `enemies` enemies; it has no counter to show them on.
  PlatformController& Platform(int enemies) {
    SceneObject& o = world.Scene().CreateObject("Platform");
    auto& platform = o.AddComponent<PlatformController>();
    platform.enemyCount = enemies;
    return platform;
  }

  // Built inactive so its fields are in place before it is created, as data would have them.
  Defender& Enemy(const char* name, Vec3 at, const EnemyStats& stats, SceneObject* parent,
                  bool chibi = false) {
    SceneObject& o = world.Scene().CreateObject(name, parent);
    o.SetActive(false);
    o.SetPosition(at);
    o.AddComponent<SphereCollider>().radius = 0.3f;
    auto& enemy = o.AddComponent<EnemyController>();
    Defender& d =
        chibi ? static_cast<Defender&>(o.AddComponent<ChibiBoss>()) : o.AddComponent<Defender>();
    d.health = stats.health;
    d.damage = stats.damage;
    d.attackCooldown = stats.cooldown;
    d.sphereRadius = stats.radius;
    d.animator = &o.AddComponent<Animator>();
    d.enemyCont = &enemy;
    if (assets)
      d.dieEffectRecipe = AssetRef<PoolRecipe>::Of(assets->Library().Get<PoolRecipe>("Bursts"));
    o.SetActive(true);
    return d;
  }

  Attacker& Ally(Vec3 at) {
    auto* ally = pools->Request<StandingAllyPoolable>(pools->FindRecipe("Allies"));
    EXPECT_TRUE(ally);
    ally->Object().SetPosition(at);
    return *ally->Object().GetComponent<Attacker>();
  }
  Pool& AllyPool() { return *pools->FindPool(pools->FindRecipe("Allies")); }
  bool InPool(const Attacker& a) {
    return a.Object().GetComponent<StandingAllyPoolable>()->insidePool;
  }

  int WarningsAbout(const std::string& component) const {
    int n = 0;
    for (const std::string& w : warnings) n += w.rfind(component + " on ", 0) == 0 ? 1 : 0;
    return n;
  }

  test::TempDataDir dir;
  World world;
  std::unique_ptr<Assets> assets;
  PoolingManager* pools = nullptr;
  std::vector<std::string> warnings;
  int pulses = 0;
  std::vector<std::string> sounds;
};

// Frames a unit waits before its first hit, seen from the health of what it strikes.
TEST_F(FightTest, EachKindStrikesOnlyTheFirstOpponentInReachOneCooldownAfterItsStart) {
  LoadPools();
  PlatformController& platform = Platform(2);
  // Two enemies that strike nobody, in reach of one ally.
  const EnemyStats passive{.health = 100, .damage = 0, .cooldown = 1000, .radius = 0};
  Defender& first = Enemy("First", {0, 0, 1}, passive, &platform.Object());
  Defender& second = Enemy("Second", {0, 0, -1}, passive, &platform.Object());
  Attacker& ally = Ally({0, 0, 0});
  int frames = 0;
  while (first.health == 100 && frames < 120) {
    Step();
    ++frames;
  }
  // A 0.5 s cooldown at 60 frames a second: no hit before the 30th countdown frame.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
  EXPECT_EQ(first.health, 100 - ally.damage);
  EXPECT_EQ(second.health, 100) << "one victim per check";
  Animator* anim = ally.animator.Get();
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim, ally.Object().Find("Figure")->GetComponent<Animator>());
  // The trigger is taken by the animator the same frame: it is attacking, not about to run.
  EXPECT_EQ(anim->State(), AnimState::Attack);
  EXPECT_FALSE(anim->GetBool(Animator::kRun));
  EXPECT_GE(anim->AttackVariant(), 0);
  EXPECT_LT(anim->AttackVariant(), 4);
  // The next check comes one cooldown later, not every frame.
  Step(20);
  EXPECT_EQ(first.health, 100 - ally.damage);
  Step(15);
  EXPECT_EQ(first.health, 100 - 2 * ally.damage);

  // An enemy facing two allies likewise strikes only the first the query returns.
  Attacker& a = Ally({10, 0, 1});
  Attacker& b = Ally({10, 0, -1});
  a.attackCooldown = b.attackCooldown = a.tempTimer = b.tempTimer = 1000;
  Defender& striker = Enemy("Striker", {10, 0, 0}, {.health = 100, .damage = 3, .cooldown = 0.25f},
                            &platform.Object());
  Step(12);
  EXPECT_EQ(a.health, 10) << "the enemy's first check waits one cooldown after its first frame";
  Step(5);
  EXPECT_EQ(a.health, 10 - striker.damage);
  EXPECT_EQ(b.health, 10);
}

// Held allies (the boss platform before its last shot lands) and the enemies in reach of them,
// the chibi boss among them, trade no blow however long the hold; released, both sides strike.
TEST_F(FightTest, HeldAlliesNeitherStrikeNorAreStruckUntilReleased) {
  LoadPools();
  for (const bool chibi : {false, true}) {
    SCOPED_TRACE(chibi ? "the chibi boss" : "an enemy");
    StandingAllyPoolable::alliesCanMove = false;
    PlatformController& platform = Platform(1);
    const EnemyStats stats{.health = 100, .damage = 3, .cooldown = 0.25f, .radius = 2};
    Defender& enemy = Enemy("Foe", {0, 0, 1}, stats, &platform.Object(), chibi);
    Attacker& ally = Ally({0, 0, 0});
    const Ref<SceneObject> foe = &enemy.Object();
    // Many cooldowns of both sides.
    const int hold = static_cast<int>(10 * (stats.cooldown + ally.attackCooldown) / kDt);
    for (int i = 0; i < hold; ++i) Step();
    EXPECT_EQ(enemy.health, 100);
    EXPECT_EQ(ally.health, 10);
    EXPECT_EQ(platform.enemyCount, 1);

    StandingAllyPoolable::alliesCanMove = true;
    for (int i = 0; i < hold && (enemy.health == 100 || ally.health == 10); ++i) Step();
    EXPECT_LT(enemy.health, 100) << "the released ally strikes";
    EXPECT_LT(ally.health, 10) << "and is struck";
    ally.Object().GetComponent<StandingAllyPoolable>()->Dispose();
    world.Scene().Destroy(platform.Object());
    Step();
    EXPECT_FALSE(foe);
  }
}

TEST_F(FightTest, NobodyInReachMeansNoHitOnlyAnimationTriggers) {
  LoadPools();
  PlatformController& platform = Platform(1);
  Defender& enemy = Enemy("Far", {50, 0, 0}, {}, &platform.Object());
  Attacker& ally = Ally({0, 0, 0});
  Step(40);
  EXPECT_EQ(enemy.health, 10);
  EXPECT_EQ(ally.health, 10);
  // The ally's own collider is the only one in its reach: it runs on.
  ASSERT_TRUE(ally.animator);
  EXPECT_EQ(ally.animator->State(), AnimState::Run);
  EXPECT_EQ(enemy.animator->State(), AnimState::Idle);
}

TEST_F(FightTest, OpponentsAreSoughtOnlyOnTheirLayersYetAnythingInReachStillCounts) {
  LoadPools();
  PlatformController& platform = Platform(1);
  constexpr int kEnemyLayer = 3;
  constexpr int kOtherLayer = 4;
  const EnemyStats passive{.health = 100, .damage = 0, .cooldown = 1000, .radius = 0};
  Defender& enemy = Enemy("Near", {0, 0, 1}, passive, &platform.Object());
  enemy.Object().SetLayer(kEnemyLayer);
  Attacker& ally = Ally({0, 0, 0});
  ally.opponentLayers = 1u << kOtherLayer;
  Step(40);
  EXPECT_EQ(enemy.health, 100) << "an enemy on a layer not searched is no opponent";
  // Its own collider is still in reach: the check answers with "Run".
  ASSERT_TRUE(ally.animator);
  EXPECT_EQ(ally.animator->State(), AnimState::Run);
  ally.opponentLayers = 1u << kEnemyLayer;
  Step(30);
  EXPECT_EQ(enemy.health, 100 - ally.damage);

  // And the other way round: an enemy that looks on the enemies' layer finds no ally.
  ally.attackCooldown = ally.tempTimer = 1000;
  Defender& striker =
      Enemy("Striker", {0, 0, -1}, {.health = 100, .damage = 3, .cooldown = 0.25f}, nullptr);
  striker.opponentLayers = 1u << kEnemyLayer;
  Step(40);
  EXPECT_EQ(ally.health, 10);
  striker.opponentLayers = kAllLayers;
  Step(20);
  EXPECT_EQ(ally.health, 10 - striker.damage);
}

struct LethalCase {
  const char* name;
  float health;
  float hit;
  bool dies;
};

TEST_F(FightTest, HealthAtOrBelowZeroIsDeathForBothKinds) {
  const LethalCase cases[] = {
      {"exactly zero", 10, 10, true},
      {"below zero", 10, 12.5f, true},
      {"just above zero", 10.5f, 10, false},
  };
  LoadPools();
  for (const LethalCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformController& platform = Platform(1);
    Defender& enemy =
        Enemy("Target", {0, 0, 0}, {.health = c.health, .radius = 0}, &platform.Object());
    Ref<SceneObject> enemyObject(&enemy.Object());
    Attacker& ally = Ally({100, 0, 0});
    ally.health = c.health;
    const int pulsesBefore = pulses;
    sounds.clear();
    enemy.TakeDamage(c.hit);
    ally.TakeDamage(c.hit);
    EXPECT_EQ(enemy.isded, c.dies);
    EXPECT_EQ(pulses - pulsesBefore, c.dies ? 1 : 0);
    const char* heard = c.dies ? "death" : "hit";
    EXPECT_EQ(sounds, (std::vector<std::string>{heard, heard}));
    Step(70);
    EXPECT_EQ(platform.enemyCount, c.dies ? 0 : 1);
    EXPECT_EQ(static_cast<bool>(enemyObject), !c.dies) << "a dead enemy is destroyed";
    EXPECT_EQ(InPool(ally), c.dies) << "a dead ally goes back to its pool";
    if (enemyObject) world.Scene().Destroy(*enemyObject);
    if (!InPool(ally)) ally.Object().GetComponent<StandingAllyPoolable>()->Dispose();
    Step();
  }
}

TEST_F(FightTest, ADeadAllyLiesOneSecondThenGoesBackOnceHoweverOftenItIsHit) {
  LoadPools();
  Attacker& ally = Ally({0, 0, 0});
  ally.TakeDamage(10);
  EXPECT_FALSE(InPool(ally)) << "it lies as a ragdoll first";
  Step(30);
  ally.TakeDamage(5);  // hit again while lying: a second routine, which must not delay the first
  EXPECT_EQ(sounds, std::vector<std::string>{"death"}) << "a blow on the body fells nothing";
  Step(28);
  EXPECT_FALSE(InPool(ally));
  Step(3);
  EXPECT_TRUE(InPool(ally));
  EXPECT_EQ(AllyPool().actives.size(), 0u);
  const size_t waiting = AllyPool().queue.size();
  Step(60);
  EXPECT_EQ(AllyPool().queue.size(), waiting) << "the later routine ended with the object";
}

TEST_F(FightTest, AnEnemyKilledTwiceInOneFrameIsCountedOnceButShowsBothDeaths) {
  LoadPools();
  PlatformController& platform = Platform(2);
  Enemy("Other", {40, 0, 0}, {.radius = 0}, &platform.Object());
  // Two allies striking the same frame, each hit fatal on its own.
  Defender& enemy = Enemy("Target", {0, 0, 0}, {.health = 4, .radius = 0}, &platform.Object());
  Ally({0.5f, 0, 0});
  Ally({-0.5f, 0, 0});
  const size_t effectsBefore = pools->FindPool(pools->FindRecipe("Bursts"))->actives.size();
  // Destroyed at the end of the frame it died in.
  Ref<Defender> target(&enemy);
  int frames = 0;
  while (target && frames++ < 60) Step();
  ASSERT_FALSE(target);
  EXPECT_EQ(platform.enemyCount, 1);
  EXPECT_EQ(pulses, 2);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "death"), 1) << "one death, one cry";
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "punch"), 2);
  EXPECT_EQ(pools->FindPool(pools->FindRecipe("Bursts"))->actives.size(), effectsBefore + 2);
  Step(60);
  EXPECT_EQ(platform.enemyCount, 1);
}

// The bars' fill after `frames` frames with health at half, from a full bar.
struct DrainCase {
  const char* unit;
  int frames;
  float fill;
};

TEST_F(FightTest, BossBarsDrainAtTheirOwnSpeeds) {
  const DrainCase cases[] = {
      {"Attacker", 1, 0.5f},  // 100 per second: there at once
      {"ChibiBoss", 1, 1 - 0.25f * kDt},
      {"ChibiBoss", 60, 0.75f},  // 0.25 per second
      {"ChibiBoss", 180, 0.5f},  // and no farther than the target
      {"BossController", 60, 0.75f},
  };
  for (const DrainCase& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " after " + std::to_string(c.frames) + " frames");
    World w;
    SceneObject& o = w.Scene().CreateObject(c.unit);
    o.SetActive(false);
    Image& bar = w.Scene().CreateObject("Fill", &o).AddComponent<Image>();
    std::string unit = c.unit;
    if (unit == "Attacker") {
      auto& a = o.AddComponent<Attacker>();
      a.isBoss = true;
      a.health = 50;
      a.maxHp = 100;
      a.hpBar = &bar;
      o.SetActive(true);
    } else if (unit == "ChibiBoss") {
      auto& boss = o.AddComponent<ChibiBoss>();
      boss.health = 100;
      boss.hpBar = &bar;
      boss.attackCooldown = 1000;
      o.SetActive(true);
      w.Step(0);  // its first frame takes full health from 100
      boss.health = 50;
    } else {
      auto& boss = o.AddComponent<BossController>();
      boss.hpBar = &bar;
      boss.Init(100);
      o.SetActive(true);
      w.Step(kDt);
      boss.currentHp = 50;
      w.Step(kDt);
      EXPECT_EQ(bar.fillAmount, 1) << "idle until the final group lands";
      boss.active = true;
    }
    for (int i = 0; i < c.frames; ++i) w.Step(kDt);
    EXPECT_NEAR(bar.fillAmount, c.fill, 1e-4);
  }
}

struct TextCase {
  float health;
  const char* boss;   // the player's boss unit
  const char* chibi;  // the chibi boss
};

TEST_F(FightTest, HealthLabelsArePlainDecimalsAndOnlyThePlayersBossStopsAtZero) {
  const TextCase cases[] = {
      {30, "30", "30"},       {12.5f, "12.5", "12.5"},
      {0.1f, "0.1", "0.1"},   {1234567.8f, "1234568", "1234568"},  // seven significant digits
      {0, "0", "0"},          {-5, "0", "-5"},
      {-0.25f, "0", "-0.25"},
  };
  World w;
  SceneObject& allyObject = w.Scene().CreateObject("Ally");
  auto& ally = allyObject.AddComponent<Attacker>();
  ally.isBoss = true;
  ally.maxHp = 100;
  ally.tempTimer = ally.attackCooldown = 1000;
  Text& allyText = w.Scene().CreateObject("Label", &allyObject).AddComponent<Text>();
  ally.hpText = &allyText;
  SceneObject& chibiObject = w.Scene().CreateObject("Chibi");
  auto& chibi = chibiObject.AddComponent<ChibiBoss>();
  chibi.attackCooldown = 1000;
  Text& chibiText = w.Scene().CreateObject("Label", &chibiObject).AddComponent<Text>();
  chibi.hpText = &chibiText;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.health);
    ally.health = chibi.health = c.health;
    w.Step(kDt);
    EXPECT_EQ(allyText.text, c.boss);
    EXPECT_EQ(chibiText.text, c.chibi);
  }
  SceneObject& counterObject = w.Scene().CreateObject("Counter");
  auto& counter = counterObject.AddComponent<BossController>();
  Text& counterText = w.Scene().CreateObject("Label", &counterObject).AddComponent<Text>();
  counter.hpText = &counterText;
  counter.Init(250);
  w.Step(kDt);
  EXPECT_EQ(counterText.text, "250");
}

TEST_F(FightTest, BossBarsFaceThePlayerAndTheChibiBossFacesItsTarget) {
  World w;
  SceneObject& playerObject = w.Scene().CreateObject("Player");
  playerObject.SetPosition({0, 0, -10});
  playerObject.AddComponent<PlayerController>();
  ASSERT_EQ(PlayerController::instance.Get(), playerObject.GetComponent<PlayerController>());
  SceneObject& chibiObject = w.Scene().CreateObject("Chibi");
  chibiObject.SetPosition({0, 0, 0});
  auto& chibi = chibiObject.AddComponent<ChibiBoss>();
  chibi.attackCooldown = 1000;
  SceneObject& cradle = w.Scene().CreateObject("Bar", &chibiObject);
  cradle.SetLocalPosition({0, 0, 0});
  chibi.hpBarCradle = &cradle;
  w.Step(kDt);
  EXPECT_NEAR(glm::dot(cradle.Forward(), Vec3(0, 0, -1)), 1, 1e-4) << "without a target";
  EXPECT_NEAR(glm::dot(chibiObject.Forward(), Vec3(0, 0, 1)), 1, 1e-4) << "it does not turn";
  SceneObject& target = w.Scene().CreateObject("Target");
  target.SetPosition({10, 0, 0});
  chibi.lookTarget = &target;
  w.Step(kDt);
  EXPECT_NEAR(glm::dot(chibiObject.Forward(), Vec3(1, 0, 0)), 1, 1e-4);
  EXPECT_NEAR(glm::dot(cradle.Forward(), Vec3(0, 0, -1)), 1, 1e-4)
      << "turned with it, still facing";
  EXPECT_EQ(WarningsAbout("ChibiBoss"), 0);
}

// Each unit goes on without what it would call, saying so once.
TEST_F(FightTest, UnitsWithoutTheirPlatformAllyOrPlayerSkipThatStepAndSaySoOnce) {
  ASSERT_FALSE(PlayerController::instance.Get());
  World& w = world;
  // An ally that is not pooled: its deaths change nothing but its health.
  SceneObject& loose = w.Scene().CreateObject("Loose");
  loose.AddComponent<SphereCollider>().radius = 0.3f;
  auto& ally = loose.AddComponent<Attacker>();
  ally.health = 5;
  ally.isBoss = true;
  ally.maxHp = 10;
  Image& allyBar = w.Scene().CreateObject("Fill", &loose).AddComponent<Image>();
  ally.hpBar = &allyBar;
  ally.tempTimer = ally.attackCooldown = 1000;
  // Enemies with no platform above them, one without its enemy component too.
  Defender* stray[2] = {};
  for (int i = 0; i < 2; ++i) {
    SceneObject& o = w.Scene().CreateObject(i ? "NoEnemyCont" : "NoPlatform");
    o.SetPosition({30.0f * static_cast<float>(i + 1), 0, 0});
    auto& d = o.AddComponent<Defender>();
    if (i == 0) d.enemyCont = &o.AddComponent<EnemyController>();
    d.health = 1;
    stray[i] = &d;
  }
  Ref<SceneObject> strayObject(&stray[0]->Object());
  for (int hit = 0; hit < 3; ++hit) {
    ally.TakeDamage(5);
    Step();
  }
  stray[0]->TakeDamage(1);
  stray[0]->TakeDamage(1);
  stray[1]->TakeDamage(1);
  EXPECT_TRUE(stray[0]->isded) << "it still dies, uncounted";
  Step(70);
  EXPECT_FALSE(strayObject);
  EXPECT_EQ(ally.health, -10);
  EXPECT_EQ(allyBar.fillAmount, 0) << "the bar drains without a player to face";
  EXPECT_TRUE(loose.ActiveSelf());
  EXPECT_EQ(WarningsAbout("Attacker"), 2) << "once for the missing ally, once for the player";
  EXPECT_EQ(WarningsAbout("Defender"), 4)
      << "per enemy once for the platform and once for the missing die-effect pool";
}

}  // namespace
}  // namespace sky
