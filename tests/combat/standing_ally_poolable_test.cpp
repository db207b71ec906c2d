// Standing allies on a platform, from the shipped Ally template (tests/fixtures/ally links it):
// where they head and when they hold still, claiming and searching for enemies, every way back
// to the pool, a reused ally as its template made it, and the ragdoll a dying figure becomes.
#include "combat/standing_ally_poolable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/attacker.h"
#include "core/list_holder.h"
#include "core/logger.h"
#include "core/pool.h"
#include "core/pooling_manager.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"
#include "level/enemy_controller.h"
#include "level/platform_controller.h"
#include "player/player_controller.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

const std::string kFixture = std::string(SKYDROP_SOURCE_DIR) + "/tests/fixtures/ally";
// Passed to world.Step for each simulated frame, so an expected walk of speed * kDt is the
// distance of one frame.
constexpr float kDt = 1.0f / 60;

// Each test runs the real scene frame by frame and reads the results straight from the pools, the
// player and the attacker list. An ally takes its platform and first enemy as it leaves the pool,
// so MakePlatform, and AddEnemy where a claim is wanted, must come before Lend. The raw pointers
// found in SetUp refer to objects owned by the world; a test that destroys one of those objects
// must not use its pointer or the helpers built on it afterwards.
class StandingAllyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::EnterFirstScene(world, kFixture, assets));
    world.Random().Seed(11);
    pools = PoolingManager::instance.Get();
    player = PlayerController::instance.Get();
    holder = ListHolder::instance.Get();
    ASSERT_TRUE(pools && player && holder);
    // The pools are looked up by recipe and kept so that tests can read their queue and actives
    // lists directly, which is how a shown effect is counted.
    allyPool = pools->FindPool(pools->FindRecipe("StandingAlly"));
    effectPool = pools->FindPool(pools->FindRecipe("HitEffect"));
    ASSERT_TRUE(allyPool && effectPool);
    StandingAllyPoolable::alliesCanMove = true;
  }
  // alliesCanMove is static and outlives the world, so it is put back here as well as in SetUp;
  // otherwise a test that froze the allies would freeze them for the tests that run after it.
  void TearDown() override { StandingAllyPoolable::alliesCanMove = true; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  // Adding a half rounds to the nearest frame, so 0.5 s gives 30 frames and 1.2 s gives 72. Plain
  // truncation could lose a frame when the float division lands just under a whole number.
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

  // A bare platform made the player's active one; enemies are added with AddEnemy.
  PlatformController& MakePlatform(Vec3 at, bool boss) {
    SceneObject& o = world.Scene().CreateObject("Platform");
    o.SetPosition(at);
    auto& platform = o.AddComponent<PlatformController>();
    platform.isBossPhase = boss;
    player->activePlatform = &platform;
    return platform;
  }
  // The enemy joins enemyList, which holds the enemies no ally has claimed yet, and enemyCount is
  // raised with it. A claim takes the entry off the list while the enemy itself stays in the
  // scene, which is why a claimed enemy can still be found by the search.
  EnemyController& AddEnemy(PlatformController& platform, Vec3 at) {
    SceneObject& o = world.Scene().CreateObject("Enemy");
    o.SetLayer(world.Physics().Layers().NameToLayer("Enemy"));
    o.SetPosition(at);
    o.AddComponent<SphereCollider>().radius = 0.5f;
    auto& enemy = o.AddComponent<EnemyController>();
    platform.enemyList.emplace_back(&enemy);
    ++platform.enemyCount;
    return enemy;
  }
  // The claim of an enemy happens inside Request, before the ally is placed, so it is already
  // decided when the position is set here. The identity rotation makes the ally face +z, the
  // starting direction the facing checks count on.
  StandingAllyPoolable& Lend(Vec3 at = Vec3(0)) {
    auto* ally = pools->Request<StandingAllyPoolable>("StandingAlly");
    EXPECT_NE(ally, nullptr);
    ally->Object().SetPosition(at);
    ally->Object().SetRotation(Quat(1, 0, 0, 0));
    return *ally;
  }
  // Looks for the ally's scene object, not its component, because the attacker list holds object
  // references.
  bool Listed(const StandingAllyPoolable& ally) const {
    return std::find(holder->attackers.begin(), holder->attackers.end(),
                     Ref<SceneObject>(&ally.Object())) != holder->attackers.end();
  }
  // True while no ally has claimed the enemy. The const_cast serves only to build a Ref for the
  // comparison; the enemy is not changed.
  static bool Free(const PlatformController& p, const EnemyController& e) {
    return std::find(p.enemyList.begin(), p.enemyList.end(),
                     Ref<EnemyController>(const_cast<EnemyController*>(&e))) != p.enemyList.end();
  }
  // Gives `ally` back and lends from its pool until that same object comes out again.
  StandingAllyPoolable& LendAgain(StandingAllyPoolable& ally) {
    ally.Dispose();
    // The pool may hand out other allies first. Each of those goes straight back, and with three
    // in the queue the bound allows five tries. Disposing an ally does not return its claimed
    // enemy, so on a platform with free enemies this loop would use them up; the tests calling it
    // have platforms without enemies.
    for (size_t i = 0; i <= allyPool->queue.size() + 1; ++i) {
      StandingAllyPoolable& next = Lend();
      if (&next == &ally) return next;
      next.Dispose();
    }
    ADD_FAILURE() << "the pool never lent the ally again";
    return ally;
  }

  World world;
  std::unique_ptr<Assets> assets;
  PoolingManager* pools = nullptr;
  PlayerController* player = nullptr;
  ListHolder* holder = nullptr;
  Pool* allyPool = nullptr;
  Pool* effectPool = nullptr;
};

TEST_F(StandingAllyTest, WhereAnAllyHeadsAndWhenItHoldsStill) {
  struct Case {
    const char* name;
    bool canMove;
    bool boss;
    Vec3 centre;                 // the platform's; the ally stands at the origin facing +z
    std::optional<Vec3> target;  // none: no enemy anywhere
    std::optional<Vec3> facing;  // none: it keeps facing +z
    bool walks;
    bool bossUnit = false;  // the player's boss unit, whose reach is 3
  };
  const Case cases[] = {
      {"walks to its target", true, false, {0, 0, 20}, Vec3{10, 0, 0}, Vec3{1, 0, 0}, true},
      {"frozen: turns to its target, stays",
       false,
       false,
       {0, 0, 20},
       Vec3{10, 0, 0},
       Vec3{1, 0, 0},
       false},
      {"frozen: turns to the inner circle, stays",
       false,
       false,
       {-10, 0, 0},
       {},
       Vec3{-1, 0, 0},
       false},
      {"faces its target in 3D, not flattened",
       true,
       false,
       {0, 0, 20},
       Vec3{0, 10, 0},
       Vec3{0, 1, 0},
       true},
      {"inside the target's dead zone: no turn, no step",
       true,
       false,
       {0, 0, 20},
       Vec3{0.2f, 0, 0},
       {},
       false},
      {"just outside it: turns and steps",
       true,
       false,
       {0, 0, 20},
       Vec3{0.25f, 0, 0},
       Vec3{1, 0, 0},
       true},
      {"no target, outside the inner circle: heads for it",
       true,
       false,
       {-10, 0, 0},
       {},
       Vec3{-1, 0, 0},
       true},
      // 0.7 x the aim line's inner radius of 4 is 2.8.
      {"no target, inside the inner circle: holds", true, false, {-2.7f, 0, 0}, {}, {}, false},
      {"no target, within the dead zone of the circle", true, false, {-3, 0, 0}, {}, {}, false},
      {"boss platform, 5.25 or nearer the centre: turns only",
       true,
       true,
       {5.2f, 0, 0},
       Vec3{-10, 0, 0},
       Vec3{-1, 0, 0},
       false},
      {"boss platform, beyond 5.25: walks",
       true,
       true,
       {5.3f, 0, 0},
       Vec3{-10, 0, 0},
       Vec3{-1, 0, 0},
       true},
      // Stopping at the allies' 5.25 would leave the chibi boss at the centre out of its reach
      // and the fight without an end.
      {"the boss unit, out of its reach of the centre: walks in",
       true,
       true,
       {5.2f, 0, 0},
       {},
       Vec3{1, 0, 0},
       true,
       true},
      {"the boss unit, within its reach of the centre: turns only",
       true,
       true,
       {2.9f, 0, 0},
       Vec3{-10, 0, 0},
       Vec3{-1, 0, 0},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandingAllyPoolable::alliesCanMove = c.canMove;
    PlatformController& platform = MakePlatform(c.centre, c.boss);
    StandingAllyPoolable& ally = Lend();
    ASSERT_GT(ally.speed, 0);
    ally.timer = 1;  // no re-claim in this frame
    if (c.bossUnit) {
      ASSERT_TRUE(ally.attacker);
      ally.attacker->isBoss = true;
      ally.attacker->sphereRadius = 3;
    }
    EnemyController* enemy = nullptr;
    if (c.target) {
      enemy = &AddEnemy(platform, *c.target);
      ally.targetEnemy = enemy;
    }
    Step();

    const Vec3 at = ally.Object().Position();
    if (c.walks)
      EXPECT_NEAR(glm::length(at), ally.speed * kDt, 1e-4f);
    else
      EXPECT_NEAR(glm::length(at), 0, 1e-6f);
    const Vec3 facing = c.facing.value_or(kForward);
    EXPECT_NEAR(glm::dot(ally.Object().Forward(), facing), 1, 1e-4f);
    if (!c.canMove) {
      EXPECT_TRUE(ally.idling);
      ASSERT_TRUE(ally.animator);
      EXPECT_TRUE(ally.animator->GetBool(Animator::kIdle));
    }
    ally.Dispose();
    if (enemy) world.Scene().Destroy(enemy->Object());
    world.Scene().Destroy(platform.Object());
    Step();
  }
}

// An ally walking at its enemy never leaves the platform's top, whether the enemy stands inside,
// on the rim or past it (a boss platform's enemies run out to about 6 from the centre): it reaches
// the one inside and stops at the rim for the others.
TEST_F(StandingAllyTest, AWalkToAnEnemyNeverLeavesThePlatformsTop) {
  struct Case {
    const char* name;
    Vec3 from;   // the ally, from the platform's centre
    Vec3 enemy;  // likewise
    bool reaches;
  };
  const Case cases[] = {
      {"from the rim to an enemy inside", {4.9f, 0, 0.5f}, {-2, 0, 1}, true},
      {"across the top to an enemy past the far rim", {0, 0, -4.5f}, {0, 0, 6.5f}, false},
      {"along the rim to an enemy just past it", {3.5f, 0, 3.5f}, {6, 0, -1}, false},
      {"outwards to an enemy far off", {-1, 0, 0}, {-12, 0, -3}, false},
  };
  const Vec3 centre(10, 0, -4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformController& platform = MakePlatform(centre, false);
    const float rim = platform.standingRadius;
    ASSERT_GT(rim, 0);
    EnemyController& enemy = AddEnemy(platform, centre + c.enemy);
    StandingAllyPoolable& ally = Lend(centre + c.from);
    ally.targetEnemy = &enemy;
    ally.timer = 1000;  // no re-claim: the walk is the one at this enemy
    float farthest = 0;
    Vec3 last = ally.Object().Position();
    // Until it arrives or stands still, within far longer than any walk across the top takes.
    for (int frame = 0; frame < 600; ++frame) {
      Step();
      const Vec3 at = ally.Object().Position();
      farthest = std::max(farthest, glm::length(Vec2(at.x - centre.x, at.z - centre.z)));
      const Vec3 left = enemy.Object().Position() - at;
      if (glm::dot(left, left) <= StandingAllyPoolable::kDeadZone || at == last) break;
      last = at;
    }
    EXPECT_LE(farthest, rim + 1e-4f);
    const Vec3 at = ally.Object().Position();
    if (c.reaches)
      EXPECT_LE(glm::distance(at, enemy.Object().Position()), 0.5f);
    else
      EXPECT_NEAR(glm::length(Vec2(at.x - centre.x, at.z - centre.z)), rim, 0.01f) << "at the rim";
    ally.Dispose();
    world.Scene().Destroy(enemy.Object());
    world.Scene().Destroy(platform.Object());
    Step();
  }
}

// The two passes differ only in isBossPhase. After the timer runs out, the enemy must have moved
// from the free list to the ally on a regular platform, and must be untouched on a boss platform.
TEST_F(StandingAllyTest, TheOneSecondReClaimRunsOnRegularPlatformsOnly) {
  for (bool boss : {false, true}) {
    SCOPED_TRACE(boss ? "boss platform" : "regular platform");
    StandingAllyPoolable::alliesCanMove = false;
    PlatformController& platform = MakePlatform({0, 0, 0}, boss);
    StandingAllyPoolable& ally = Lend();
    ally.targetEnemy = {};
    // The timer counts down, so the re-claim comes about 0.5 s into the 1.2 s run. The next one
    // would be due at about 1.5 s and would find the list empty, which clears a target, so a
    // longer run would change the result.
    ally.timer = 0.5f;
    // Lent before the enemy exists, so nothing was claimed on leaving.
    EnemyController& enemy = AddEnemy(platform, {1, 0, 0});
    ally.currentRequestDelay = 100;  // keep the fallback search out of it
    StepSeconds(1.2f);
    // On the boss platform the enemy is still free and the ally has no target; on the regular one
    // both are the other way round. Comparing with the flag covers the two passes in one line.
    EXPECT_EQ(Free(platform, enemy), boss);
    EXPECT_EQ(ally.targetEnemy.Get() == &enemy, !boss);
    ally.Dispose();
    world.Scene().Destroy(enemy.Object());
    world.Scene().Destroy(platform.Object());
    Step();
  }
}

// One enemy is shared by two allies to separate the two ways of getting a target: the claim, which
// takes the enemy off the free list, and the search, which can give the same enemy to several
// allies.
TEST_F(StandingAllyTest, AlliesBeyondTheFreeEnemiesFallBackToTheSearch) {
  StandingAllyPoolable::alliesCanMove = false;
  PlatformController& platform = MakePlatform({0, 0, 0}, false);
  EnemyController& enemy = AddEnemy(platform, {2, 0, 0});
  Step();
  StandingAllyPoolable& first = Lend({0, 0, 0});
  StandingAllyPoolable& second = Lend({0, 0, 1});
  // Both timers start together so that the re-claim falls at 1 s for each ally. The checks then
  // come at 0.6 s, before it, at 1.2 s, shortly after it, and at 1.7 s, once the search has had
  // time to run again but before the next re-claim at 2 s.
  first.timer = second.timer = 1;
  EXPECT_EQ(first.targetEnemy.Get(), &enemy) << "the first one claims it on leaving";
  EXPECT_FALSE(second.targetEnemy) << "the free list is empty";

  StepSeconds(0.6f);
  EXPECT_EQ(second.targetEnemy.Get(), &enemy) << "found by the search";
  StepSeconds(0.6f);  // both re-claimed from an empty list at 1 s
  // A re-claim replaces the target even when the list has nothing to offer, so the first ally
  // loses an enemy it had claimed. The 0.2 s since then is too short for the search to have filled
  // the gap.
  EXPECT_FALSE(first.targetEnemy);
  EXPECT_FALSE(second.targetEnemy);
  StepSeconds(0.5f);
  EXPECT_EQ(first.targetEnemy.Get(), &enemy);
  EXPECT_EQ(second.targetEnemy.Get(), &enemy);
  EXPECT_FALSE(Free(platform, enemy)) << "the search claims nothing and gives nothing back";
}

TEST_F(StandingAllyTest, EveryWayBackShowsADieEffectAndOnlySpikesGiveTheEnemyBack) {
  struct Case {
    const char* name;
    std::function<void(StandingAllyPoolable&, PlatformController&)> end;
    bool boss;
    bool leaves;
    bool enemyBack;
  };
  const Case cases[] = {
      {"spiked", [](StandingAllyPoolable& a, PlatformController&) { a.GetSpiked(); }, false, true,
       true},
      {"killed in the fight", [](StandingAllyPoolable& a, PlatformController&) { a.Dispose(); },
       false, true, false},
      {"regular platform cleared",
       [](StandingAllyPoolable&, PlatformController& p) { p.PlatformClearedEvent.Raise(); }, false,
       true, false},
      {"pool reclaimed",
       [this](StandingAllyPoolable&, PlatformController&) {
         pools->ReclaimPool(pools->FindRecipe("StandingAlly"));
       },
       false, true, false},
      {"boss platform cleared: stays and wins",
       [](StandingAllyPoolable&, PlatformController& p) { p.PlatformClearedEvent.Raise(); }, true,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformController& platform = MakePlatform({0, 0, 0}, c.boss);
    EnemyController& enemy = AddEnemy(platform, {3, 0, 0});
    Step();
    const int32_t alliesBefore = player->currentAlly;
    StandingAllyPoolable& ally = Lend({0, 0, 0});
    ASSERT_EQ(ally.targetEnemy.Get(), &enemy);
    EXPECT_EQ(player->currentAlly, alliesBefore + 1);
    EXPECT_TRUE(Listed(ally));
    Step();
    const Vec3 root = ally.effectRoot->Position();
    const size_t effectsBefore = effectPool->actives.size();

    c.end(ally, platform);

    EXPECT_EQ(ally.insidePool, c.leaves);
    EXPECT_EQ(Free(platform, enemy), c.enemyBack);
    if (c.leaves) {
      EXPECT_EQ(player->currentAlly, alliesBefore);
      EXPECT_FALSE(Listed(ally));
      EXPECT_FALSE(ally.activePlatform);
      ASSERT_EQ(effectPool->actives.size(), effectsBefore + 1);
      const Vec3 shown = effectPool->actives.back()->Object().Position();
      EXPECT_NEAR(glm::length(shown - (root + Vec3(0, 1, 0))), 0, 1e-4f);
      // A cleared platform left behind raises no more for the pooled ally.
      platform.PlatformClearedEvent.Raise();
      EXPECT_EQ(effectPool->actives.size(), effectsBefore + 1);
    } else {
      EXPECT_EQ(effectPool->actives.size(), effectsBefore);
      ASSERT_TRUE(ally.animator);
      EXPECT_TRUE(ally.animator->GetBool(Animator::kWin));
      EXPECT_FALSE(ally.animator->GetBool(Animator::kIdle));
      ally.Dispose();
    }
    world.Scene().Destroy(enemy.Object());
    world.Scene().Destroy(platform.Object());
    Step();
  }
}

TEST_F(StandingAllyTest, SpikesAndCollisionsOnAPooledAllyDoNothing) {
  PlatformController& platform = MakePlatform({0, 0, 0}, false);
  EnemyController& enemy = AddEnemy(platform, {3, 0, 0});
  EnemyController& other = AddEnemy(platform, {4, 0, 0});
  StandingAllyPoolable& ally = Lend();
  // The claimed enemy is both first on the list and nearer to the origin, so the test does not
  // settle which of the two decides.
  ASSERT_EQ(ally.targetEnemy.Get(), &enemy);
  ally.GetCollided(enemy);
  EXPECT_FALSE(Free(platform, enemy)) << "collided with its own target";
  ally.GetCollided(other);
  EXPECT_TRUE(Free(platform, enemy)) << "another enemy: its target goes back";
  ally.Dispose();
  // Counted after Dispose, since going back to the pool shows an effect of its own. What follows
  // must add neither an effect nor a free enemy.
  const size_t effects = effectPool->actives.size();
  const size_t free = platform.enemyList.size();
  ally.GetSpiked();
  ally.GetCollided(other);
  EXPECT_EQ(effectPool->actives.size(), effects);
  EXPECT_EQ(platform.enemyList.size(), free);
}

// A regular platform's clearing takes its allies out of sight and out of reach in its own frame,
// though a standing figure is switched off only as it settles in its pool; a fallen one (its
// bodies in the physics world) is switched off at once. Either comes back whole when lent again.
TEST_F(StandingAllyTest, AClearedPlatformsAlliesVanishAtOnceAndComeBackWhole) {
  struct Case {
    const char* name;
    bool fallen;
    std::vector<int> looks;  // shown in turn after the lending
  };
  const Case cases[] = {{"standing", false, {}},
                        {"fallen", true, {}},
                        {"standing in the look shown last", false, {3, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformController& platform = MakePlatform({0, 0, 0}, false);
    std::vector<StandingAllyPoolable*> allies;
    for (int i = 0; i < 3; ++i) allies.push_back(&Lend({static_cast<float>(i) * 3, 0, 0}));
    for (int look : c.looks)
      for (StandingAllyPoolable* ally : allies) ally->ChangeMesh(look);
    Step(2);
    if (c.fallen)
      for (StandingAllyPoolable* ally : allies) ally->Regdol(kUp * 0.1f);
    const uint32_t allyMask = 1u << allies[0]->Object().Layer();
    std::vector<Collider*> found;
    ASSERT_EQ(world.Physics().OverlapSphere(Vec3(3, 0, 0), 0.2f, allyMask, found), 1);

    platform.PlatformClearedEvent.Raise();
    EXPECT_EQ(world.Physics().OverlapSphere(Vec3(3, 0, 0), 0.2f, allyMask, found), 0)
        << "no longer found by enemies";
    for (StandingAllyPoolable* ally : allies) {
      EXPECT_TRUE(ally->insidePool);
      EXPECT_EQ(ally->Object().ActiveSelf(), !c.fallen);
      std::vector<SkinnedMeshRenderer*> skins;
      ally->Object().GetComponentsInChildren(skins);
      for (const SkinnedMeshRenderer* skin : skins) EXPECT_FALSE(skin->Enabled()) << "not drawn";
      EXPECT_FALSE(ally->attacker->Enabled() && ally->Object().ActiveSelf()) << "fights no more";
    }
    for (int i = 0; i < 600 && !allyPool->unsettled.empty(); ++i) Step();
    ASSERT_TRUE(allyPool->unsettled.empty());
    for (StandingAllyPoolable* ally : allies) {
      EXPECT_FALSE(ally->Object().ActiveSelf());
      StandingAllyPoolable& again = LendAgain(*ally);
      again.Object().SetPosition(Vec3(3, 0, 0));
      Step();
      EXPECT_TRUE(again.attacker->Enabled());
      std::vector<SkinnedMeshRenderer*> skins;
      again.Object().GetComponentsInChildren(skins);
      ASSERT_EQ(skins.size(), 1u) << "the shown look alone";
      EXPECT_TRUE(skins[0]->Enabled());
      EXPECT_EQ(world.Physics().OverlapSphere(Vec3(3, 0, 0), 0.2f, allyMask, found), 1);
      again.Dispose();
    }
    world.Scene().Destroy(platform.Object());
    Step();
  }
}

// Each row damages an ally in its own way, returns it and insists on getting the same object back,
// since another ally from the pool would look untouched and prove nothing.
TEST_F(StandingAllyTest, AReusedAllyIsAsItsTemplateMadeIt) {
  struct Case {
    const char* name;
    std::function<void(StandingAllyPoolable&)> harm;
  };
  const Case cases[] = {
      {"after a death",
       [this](StandingAllyPoolable& a) {
         a.attacker->health = -4;
         a.Regdol(kUp * 0.1f);
         StepSeconds(0.5f);
       }},
      {"after a boss conversion, still growing",
       [this](StandingAllyPoolable& a) {
         Attacker& fight = *a.attacker;
         fight.isBoss = true;
         fight.health = fight.maxHp = 300;
         fight.damage = 60;
         fight.sphereRadius *= 3;
         fight.healthBar->SetActive(true);
         a.ChangeMesh(3);
         // The growth lasts 2 s but the ally goes back after 0.5 s, so the tween is still running
         // at that moment. If it survived the return, it would go on changing the scale of the
         // reused ally.
         world.Tweens().Scale(a.Object(), Vec3(3), 2).From(Vec3(0));
         StepSeconds(0.5f);
       }},
      {"after a boss unit died",
       [this](StandingAllyPoolable& a) {
         a.attacker->isBoss = true;
         a.attacker->health = 0;
         a.Object().SetLocalScale(Vec3(3));
         a.ChangeMesh(5);
         a.Regdol(kUp * 0.1f);
         StepSeconds(0.5f);
       }},
  };
  MakePlatform({0, 0, 0}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandingAllyPoolable& ally = Lend();
    // The reference values come from the lent ally itself, so the test holds for whatever numbers
    // the template carries. The two checks below make sure that an earlier row's damage is not
    // taken for the template's state.
    ASSERT_TRUE(ally.attacker);
    struct {
      float health, damage, sphereRadius;
      int32_t maxHp;
    } const before{ally.attacker->health, ally.attacker->damage, ally.attacker->sphereRadius,
                   ally.attacker->maxHp};
    ASSERT_GT(before.health, 0);
    ASSERT_FALSE(ally.attacker->isBoss);
    c.harm(ally);

    StandingAllyPoolable& again = LendAgain(ally);
    // As lent: before the animator has posed the figure again.
    std::vector<Ragdoll*> ragdolls;
    // The flag includes inactive children: one variant is shown at a time, and the hidden figures
    // must have been put back in their rest pose as well.
    again.Object().GetComponentsInChildren(ragdolls, true);
    ASSERT_EQ(ragdolls.size(), 6u) << "each variant's figure carries its ragdoll";
    for (const Ragdoll* ragdoll : ragdolls) {
      for (const RagdollBone& bone : ragdoll->bones) {
        const SceneObject& part = bone.body->Object();
        // Local positions are compared, so the place where the ally stands does not matter.
        EXPECT_NEAR(glm::length(part.LocalPosition() - bone.restPosition), 0, 1e-4f) << part.Path();
      }
    }
    again.ChangeMesh(0);
    // A few frames give leftovers such as a running growth tween or a still falling ragdoll the
    // chance to show before the values are compared.
    Step(3);
    for (const Ragdoll* ragdoll : ragdolls) EXPECT_FALSE(ragdoll->IsDynamic());
    const Attacker& fight = *again.attacker;
    EXPECT_EQ(fight.health, before.health);
    EXPECT_EQ(fight.maxHp, before.maxHp);
    EXPECT_EQ(fight.damage, before.damage);
    EXPECT_EQ(fight.sphereRadius, before.sphereRadius);
    EXPECT_FALSE(fight.isBoss);
    EXPECT_FALSE(fight.healthBar->ActiveSelf());
    EXPECT_EQ(again.Object().LocalScale(), Vec3(1));
    again.Dispose();
  }
}

TEST_F(StandingAllyTest, RegdolCollapsesTheShownFigureAsOneJoinedBody) {
  MakePlatform({0, 0, 0}, false);
  for (int variant : {0, 4}) {
    SCOPED_TRACE(variant);
    StandingAllyPoolable& ally = Lend({0, 5, 0});
    ally.ChangeMesh(variant);
    Step();
    // The list covers all six variants, 42 bodies, and not just the figure shown.
    ASSERT_EQ(ally.rbs.size(), 6u * 7u) << "seven bones in each of six variants";
    for (const Ref<Rigidbody>& body : ally.rbs) EXPECT_TRUE(body->isKinematic);
    Ragdoll* ragdoll = ally.mutantList[static_cast<size_t>(variant)]->GetComponent<Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    // Each bone's distance from the bone it hangs from, at rest.
    std::vector<float> rest;
    // A bone that hangs from nothing gets 0 as a placeholder, which keeps rest[i] lined up with
    // bones[i]; the later loop skips that entry.
    for (const RagdollBone& bone : ragdoll->bones)
      rest.push_back(bone.connectedBody ? glm::length(bone.body->Object().Position() -
                                                      bone.connectedBody->Object().Position())
                                        : 0);
    // Kept as the centre for the overlap query and as the starting point for measuring how far the
    // figure has moved.
    const Vec3 pelvisBefore = ragdoll->bones[0].body->Object().Position();
    // A living figure's bones are out of the physics world; a falling one's are in it.
    auto bonesInPhysics = [&] {
      // Counts only hits that belong to this ragdoll's bones, so other colliders in range do not
      // matter. The result is compared with the number of bones, which works with one collider on
      // each.
      std::vector<Collider*> hits;
      world.Physics().OverlapSphere(pelvisBefore, 5, kAllLayers, hits);
      int n = 0;
      for (const Collider* c : hits)
        for (const RagdollBone& bone : ragdoll->bones) n += &c->Object() == &bone.body->Object();
      return n;
    };
    EXPECT_EQ(bonesInPhysics(), 0);

    ally.Regdol(kUp * 0.1f);
    for (const Ref<Rigidbody>& body : ally.rbs) EXPECT_FALSE(body->isKinematic);
    // Checked before any frame has run: the bones must enter the physics world within the call
    // itself.
    EXPECT_EQ(bonesInPhysics(), static_cast<int>(ragdoll->bones.size()));
    StepSeconds(1);

    EXPECT_GT(glm::length(ragdoll->bones[0].body->Object().Position() - pelvisBefore), 0.5f)
        << "physics moves the figure";
    for (size_t i = 0; i < ragdoll->bones.size(); ++i) {
      const RagdollBone& bone = ragdoll->bones[i];
      if (!bone.connectedBody) continue;
      const float d =
          glm::length(bone.body->Object().Position() - bone.connectedBody->Object().Position());
      // The joints may give a little while the figure falls. At a rest distance of 0.4 the allowed
      // difference is 0.05 + 0.04 = 0.09; bones that had come apart would drift well beyond that.
      EXPECT_NEAR(d, rest[i], 0.05f + 0.1f * rest[i]) << bone.body->Object().Name();
    }
    ally.Dispose();
    Step();
    StandingAllyPoolable& again = LendAgain(ally);
    again.ChangeMesh(variant);
    Step();
    EXPECT_EQ(bonesInPhysics(), 0) << "lent again, the figure lives";
    again.Dispose();
    Step();
  }
}

TEST_F(StandingAllyTest, WithoutThePlayerOrTheListAnAllyStillLivesAndWarnsOnce) {
  std::vector<std::string> warnings;
  // The watcher writes to a local vector, so it has to be removed before this test returns. Other
  // log levels are ignored, as only the number of warnings matters.
  Logger::SetWatcher([&](std::string_view text, Logger::LogLevel level, const SceneObject*) {
    if (level == Logger::LogLevel::Warning) warnings.emplace_back(text);
  });
  world.Scene().Destroy(player->Object());
  world.Scene().Destroy(holder->Object());
  // Lets the destruction finish before an ally is lent. From here on the fixture's player and
  // holder pointers must not be used, which also rules out MakePlatform and Listed.
  Step();
  StandingAllyPoolable& ally = Lend();
  // Thirty frames give a warning repeated on each update plenty of chances to appear more than
  // once, and the spike then takes the ally through its return to the pool without either manager.
  Step(30);
  ally.GetSpiked();
  Logger::SetWatcher({});
  EXPECT_TRUE(ally.insidePool);
  // Matches a part of the message, so the rest of the wording can change without breaking the
  // test.
  const auto count = [&](std::string_view what) {
    return std::count_if(warnings.begin(), warnings.end(),
                         [&](const std::string& w) { return w.find(what) != std::string::npos; });
  };
  EXPECT_EQ(count("the player controller is missing"), 1);
  EXPECT_EQ(count("no ListHolder"), 1);
}

}  // namespace
}  // namespace sky
