// A platform in play: handing out its nearest free enemy, counting deaths to the cleared moment,
// merging allies and enemies into two boss units when the last group lands, rebuilding for a
// retry, and going on without the managers it calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "combat/attacker.h"
#include "combat/chibi_boss.h"
#include "combat/defender.h"
#include "combat/standing_ally_poolable.h"
#include "core/list_holder.h"
#include "core/pooling_manager.h"
#include "engine/anim/animator.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "hud/canvas_manager.h"
#include "level/enemy_controller.h"
#include "level/enemy_count_controller.h"
#include "level/platform_controller.h"
#include "level_test_world.h"
#include "player/player_controller.h"

namespace sky::test {
namespace {

// Takes platforms through claims, deaths, the final landing and a reset by calling their methods
// directly. Tests use either `boss`, the last platform laid out by the manager, or a separate one
// at kAt with counts of their own. Allies borrowed from the pool are also listed in ListHolder,
// and BossSapwnPoint merges those into one unit and the free enemies into one chibi boss. A
// claimed enemy leaves enemyList but still counts in enemyCount. Growth and removal take frames,
// so results are read right after a call and again after stepping.
constexpr Vec3 kAt{20, 1, 30};  // away from the fixture's own platforms

// Two tests call SetUp again inside their loops to get a fresh level. `boss` and `panel` point
// into the current scene, so SetUp has to look up both again each time.
class PlatformPlayTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    Step(2);  // the level is laid out and its platforms have had their first frame
    ASSERT_FALSE(level->levelPlatforms.empty());
    boss = level->levelPlatforms.back().Get();
    ASSERT_TRUE(boss && boss->isBossPhase);
    // The tests use these managers without checking them, so a fixture that lacks one stops here.
    ASSERT_TRUE(PoolingManager::instance && ListHolder::instance && CanvasManager::instance &&
                PlayerController::instance);
    panel = CanvasManager::instance->gameCanvasGroup.Get();
    ASSERT_NE(panel, nullptr);
  }

  // `n` standing allies out of their pool (which lists them as in play), the first one standing
  // at `first`.
  std::vector<StandingAllyPoolable*> PutAlliesInPlay(int n, Vec3 first) {
    std::vector<StandingAllyPoolable*> allies;
    for (int i = 0; i < n; ++i) {
      auto* ally =
          PoolingManager::instance->Request<StandingAllyPoolable>(boss->standingAllyRecipe);
      // An ASSERT cannot be used in a function that returns a value, so a failed request is
      // recorded and the loop left by hand.
      EXPECT_NE(ally, nullptr);
      if (!ally) break;
      // Later allies stand at first + (i, 0, 2), never at `first`, so a unit found exactly there
      // took its place from the first ally.
      ally->Object().SetPosition(i == 0 ? first : first + Vec3(static_cast<float>(i), 0, 2));
      allies.push_back(ally);
    }
    return allies;
  }
  // The merged unit comes from this same pool, so a landing that used up all its allies leaves 1
  // here, not 0.
  size_t AlliesLent() const {
    return PoolingManager::instance->FindPool(boss->standingAllyRecipe.Get())->actives.size();
  }

  static std::string CounterText(const PlatformController& platform) {
    return platform.enemyCounter->text->text;
  }
  // Children of the enemy container that are still enemies (the chibi boss counts).
  static int EnemiesUnder(const PlatformController& platform) {
    // Counts children of the container and not enemyList, so claimed enemies are included. Callers
    // step the world first, so that destroyed enemies have gone.
    int n = 0;
    for (SceneObject* child : Children(platform.enemyParent))
      n += child->GetComponent<EnemyController>() ? 1 : 0;
    return n;
  }
  // Claims `count` enemies from the platform's centre, as allies landing there would.
  static void Claim(PlatformController& platform, int count) {
    // Each request takes an enemy off enemyList and leaves enemyCount as it was. The enemies stand
    // a few units from the centre, well within reach.
    for (int i = 0; i < count; ++i)
      ASSERT_NE(platform.RequestEnemy(platform.Object().Position()), nullptr);
  }

  PlatformController* boss = nullptr;
  PanelGroup* panel = nullptr;
};

TEST_F(PlatformPlayTest, AnAllyClaimsTheNearestFreeEnemyWithinReach) {
  struct Case {
    const char* name;
    std::vector<float> distances;  // from the request point, in list order; < 0: destroyed
    int claimed;                   // index into distances, -1 for none
  };
  const Vec3 pos{5, 0, -3};
  // Reach is compared as a squared distance: 31.6 squared is 998.56, inside 1000, while 31.7
  // squared is 1004.89, outside. In {10, -1, 1} the walk stops at the destroyed second entry, so
  // the enemy at distance 1 is never looked at and the one at 10 is taken.
  for (const Case& c : {
           Case{"nearest wins", {10, 5}, 1},
           Case{"a tie goes to the earlier", {5, 5, 7}, 0},
           Case{"all beyond 32", {32, 40}, -1},
           Case{"just inside the squared reach of 1000", {31.6f}, 0},
           Case{"just outside it", {31.7f}, -1},
           Case{"a destroyed enemy ends the walk", {10, -1, 1}, 0},
           Case{"a destroyed enemy first: nothing", {-1, 1}, -1},
       }) {
    SCOPED_TRACE(c.name);
    PlatformController& platform = NewPlatform(kAt);
    LevelPhase phase;
    phase.enemyCount = static_cast<int32_t>(c.distances.size());
    platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);
    ASSERT_EQ(platform.enemyList.size(), c.distances.size());
    // A copy in list order, so that the indices of the case still name the same enemies after one
    // has been claimed.
    const std::vector<Ref<EnemyController>> before = platform.enemyList;
    for (size_t i = 0; i < c.distances.size(); ++i) {
      SceneObject& enemy = before[i]->Object();
      // Around the point along the axes, so equal distances are different places and exact.
      const Vec3 axes[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
      enemy.SetPosition(pos + std::abs(c.distances[i]) * axes[i % 4]);
      if (c.distances[i] < 0) world.Scene().Destroy(enemy);
    }
    // A destroyed enemy's reference reads as empty only once the frame has run.
    Step();

    EnemyController* got = platform.RequestEnemy(pos);
    std::vector<Ref<EnemyController>> left = before;
    if (c.claimed < 0) {
      EXPECT_EQ(got, nullptr);
    } else {
      EXPECT_EQ(got, before[c.claimed].Get());
      // Entries of destroyed enemies are expected to stay in the list; a request removes nothing
      // but the enemy it returns.
      left.erase(left.begin() + c.claimed);
    }
    EXPECT_EQ(platform.enemyList, left) << "only the claimed one leaves the list";
  }
  EXPECT_EQ(NewPlatform(kAt).RequestEnemy(kAt), nullptr) << "an empty list";
}

TEST_F(PlatformPlayTest, AHandedBackEnemyIsOfferedAgainAndLeavesForGoodWhenItDies) {
  PlatformController& platform = NewPlatform(kAt);
  LevelPhase phase;
  phase.enemyCount = 2;
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);
  EnemyController* a = platform.enemyList[0].Get();
  EnemyController* b = platform.enemyList[1].Get();
  a->Object().SetPosition(kAt);
  b->Object().SetPosition(kAt + Vec3(2, 0, 0));

  // a is at distance 0 and b at 2, so the first request takes a. The second is made from the same
  // point and gets b, since a is no longer listed.
  ASSERT_EQ(platform.RequestEnemy(kAt), a);
  EXPECT_EQ(platform.RequestEnemy(kAt), b) << "a claimed enemy is offered to no other ally";
  platform.ReturnEnemy(*a);
  platform.ReturnEnemy(*a);  // handed back twice: its ally's death was reported twice
  // ReturnEnemy adds without looking for duplicates, so a death has to remove each entry of that
  // enemy, or a dead one could still be claimed.
  EXPECT_EQ(platform.enemyList, (std::vector<Ref<EnemyController>>{a, a}));
  platform.OnEnemyDeath(*a);
  EXPECT_TRUE(platform.enemyList.empty()) << "a dead enemy is never handed out";
  EXPECT_EQ(platform.RequestEnemy(kAt), nullptr);
  // Claiming and handing back do not touch the count; only the death does, and once, although the
  // enemy was listed twice.
  EXPECT_EQ(platform.enemyCount, 1);
}

TEST_F(PlatformPlayTest, TheDeathThatTakesTheCountToZeroClearsThePlatformOnce) {
  PlatformController& platform = NewPlatform(kAt);
  LevelPhase phase;
  phase.enemyCount = 3;
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);
  int cleared = 0;
  platform.PlatformClearedEvent.Bind(&platform, [n = &cleared] { ++*n; });
  // A copy, because OnEnemyDeath removes entries from the platform's own list.
  const std::vector<Ref<EnemyController>> enemies = platform.enemyList;
  ASSERT_EQ(enemies.size(), 3u);
  // Asked from the second enemy's own position, so that it is the nearest and the one claimed.
  ASSERT_NE(platform.RequestEnemy(enemies[1]->Object().Position()), nullptr);  // one is claimed
  panel->alpha = 0;  // hidden, as the final landing leaves it

  struct After {
    std::string counter;
    int cleared;
    float alpha;
    size_t free;
  };
  // Two enemies are free at the start. The first death removes one; the second is that of the
  // claimed enemy, which is not listed, so one remains; the third leaves none. The panel and the
  // event must wait for the count of 0.
  const After expected[] = {{"2", 0, 0, 1}, {"1", 0, 0, 1}, {"0", 1, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    platform.OnEnemyDeath(*enemies[i]);
    EXPECT_EQ(platform.enemyCount, 2 - i);
    EXPECT_EQ(CounterText(platform), expected[i].counter);
    EXPECT_EQ(cleared, expected[i].cleared);
    EXPECT_EQ(panel->alpha, expected[i].alpha);
    EXPECT_EQ(platform.enemyList.size(), expected[i].free);
  }
}

TEST_F(PlatformPlayTest, TheFinalLandingMergesAlliesAndFreeEnemiesIntoTwoBossUnits) {
  struct Case {
    int allies;
    int claimed;  // of the boss platform's 10 enemies
    float health, damage;
    float chibiHealth, chibiDamage;
  };
  // Health is 10 per merged figure: 25 allies give 250, and 10 enemies less 2 claimed give 80.
  // Damage goes in steps: the unit has 5 at 19 allies, 20 at 25 and 30 at 30, while the chibi boss
  // has 7 for both 8 and 10 enemies.
  for (const Case& c :
       {Case{25, 2, 250, 20, 80, 7}, Case{30, 2, 300, 30, 80, 7}, Case{19, 0, 190, 5, 100, 7}}) {
    SCOPED_TRACE(testing::Message() << c.allies << " allies");
    if (c.allies != 25) SetUp();  // a fresh level for each case
    ASSERT_EQ(boss->enemyList.size(), 10u);
    Claim(*boss, c.claimed);
    const Vec3 first{-3, 0, 4};
    const std::vector<StandingAllyPoolable*> allies = PutAlliesInPlay(c.allies, first);
    ASSERT_EQ(static_cast<int>(allies.size()), c.allies);
    // Read before the landing, while this ally is still in play: the unit is drawn from the same
    // pool and has its radius tripled.
    const float templateRadius = allies[0]->Object().GetComponent<Attacker>()->sphereRadius;

    // Raises the player's event instead of calling the platform, so the test also covers the boss
    // platform's subscription to it.
    PlayerController::instance->FinalGroupLandedEvent.Raise();

    for (StandingAllyPoolable* ally : allies) EXPECT_TRUE(ally->insidePool);
    ASSERT_TRUE(boss->currrntPlayerBoss);
    SceneObject& unit = *boss->currrntPlayerBoss;
    EXPECT_EQ(AlliesLent(), 1u);
    EXPECT_TRUE(unit.ActiveInHierarchy());
    EXPECT_EQ(unit.Position(), first);
    EXPECT_EQ(unit.LocalScale(), Vec3(0)) << "grows from nothing";
    const Attacker& attacker = *unit.GetComponent<Attacker>();
    EXPECT_TRUE(attacker.isBoss);
    EXPECT_EQ(attacker.health, c.health);
    EXPECT_EQ(attacker.maxHp, static_cast<int32_t>(c.health));
    EXPECT_EQ(attacker.damage, c.damage);
    EXPECT_EQ(attacker.sphereRadius, 3 * templateRadius);

    ASSERT_TRUE(boss->chibiBoss);
    SceneObject& chibi = *boss->chibiBoss;
    EXPECT_EQ(chibi.Parent(), boss->enemyParent.Get());
    EXPECT_EQ(chibi.Position(), boss->Object().Position());
    const ChibiBoss& chibiBoss = *chibi.GetComponent<ChibiBoss>();
    EXPECT_EQ(chibiBoss.health, c.chibiHealth);
    EXPECT_EQ(chibiBoss.damage, c.chibiDamage);
    EXPECT_EQ(chibiBoss.lookTarget.Get(), &unit);
    // The ten enemies are replaced by one, so the death of the chibi boss alone now takes the
    // count to zero.
    EXPECT_EQ(boss->enemyCount, 1);
    EXPECT_TRUE(boss->enemyList.empty());
    EXPECT_TRUE(boss->isFisrt);
    EXPECT_FALSE(boss->enemyCounter->Object().ActiveSelf());

    // 61 frames are just over one second, after which the growth from 0 to 3 has ended.
    Step(61);
    EXPECT_EQ(EnemiesUnder(*boss), 1) << "every enemy, claimed or not, is gone but the boss";
    EXPECT_EQ(unit.LocalScale(), Vec3(3));
    EXPECT_EQ(chibi.LocalScale(), Vec3(3));
  }
}

TEST_F(PlatformPlayTest, TheChibiBossHitsHarderTheMoreFreeEnemiesItMerges) {
  struct Case {
    int claimed;  // of 30
    float health, damage;
  };
  // The case of 10 claimed leaves 20 free and the case of 11 leaves 19, so they stand on either
  // side of a damage step: 20 against 7. Health keeps to 10 per free enemy across it.
  for (const Case& c : {Case{0, 300, 30}, Case{10, 200, 20}, Case{11, 190, 7}}) {
    SCOPED_TRACE(c.claimed);
    level->bossPhase.enemyCount = 30;
    PlatformController& platform = NewPlatform(kAt);
    platform.InitAsBossPhase(level->bossPhase, {1, 1, 1}, PlatformController::Theme::Roof);
    Claim(platform, c.claimed);
    platform.BossSapwnPoint();
    ASSERT_TRUE(platform.chibiBoss);
    EXPECT_EQ(platform.chibiBoss->GetComponent<ChibiBoss>()->health, c.health);
    EXPECT_EQ(platform.chibiBoss->GetComponent<ChibiBoss>()->damage, c.damage);
  }
}

TEST_F(PlatformPlayTest, ALaterLandingOnlyTurnsTheChibiBossToTheNewUnit) {
  PutAlliesInPlay(12, {1, 0, 1});
  boss->BossSapwnPoint();
  ASSERT_TRUE(boss->chibiBoss && boss->currrntPlayerBoss);
  const Ref<SceneObject> chibi = boss->chibiBoss;
  const Ref<SceneObject> firstUnit = boss->currrntPlayerBoss;
  // Lets the first growth finish, so that a second one would show as a scale other than 3.
  Step(61);
  // The unit lost; the retry's allies landed. The first allies and the unit have left the
  // holder's list on their way back to the pool.
  firstUnit->GetComponent<StandardPoolable>()->Dispose();
  ListHolder::instance->attackers.clear();
  PutAlliesInPlay(4, {2, 0, -2});

  // By now enemyList is empty, so a chibi boss rebuilt or recalculated here would not have the
  // health of 100 checked below.
  boss->BossSapwnPoint();
  ASSERT_TRUE(boss->currrntPlayerBoss);
  EXPECT_NE(boss->currrntPlayerBoss, firstUnit);
  EXPECT_EQ(boss->chibiBoss, chibi) << "no second chibi boss";
  ChibiBoss& chibiBoss = *chibi->GetComponent<ChibiBoss>();
  EXPECT_EQ(chibiBoss.lookTarget, boss->currrntPlayerBoss);
  EXPECT_EQ(chibiBoss.health, 100) << "from the first landing's 10 free enemies";
  EXPECT_EQ(chibi->LocalScale(), Vec3(3)) << "no second growth";
  EXPECT_EQ(boss->enemyCount, 1);
  Step();
  EXPECT_EQ(EnemiesUnder(*boss), 1);
}

TEST_F(PlatformPlayTest, ARegularPlatformsResetRebuildsItsEnemiesStandingStill) {
  PlatformController& platform = NewPlatform(kAt);
  LevelPhase phase;
  phase.enemyCount = 6;
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);
  platform.Activate();
  const std::vector<Ref<EnemyController>> old = platform.enemyList;
  Claim(platform, 2);
  platform.OnEnemyDeath(*old[5]);
  platform.OnEnemyDeath(*old[4]);
  panel->alpha = 0;

  platform.ResetPlatform();
  EXPECT_EQ(panel->alpha, 1);
  EXPECT_EQ(platform.enemyCount, 6);
  EXPECT_EQ(CounterText(platform), "6");
  ASSERT_EQ(platform.enemyList.size(), 6u);
  Step();
  for (const Ref<EnemyController>& enemy : old) EXPECT_FALSE(enemy) << "the old ones are gone";
  EXPECT_EQ(EnemiesUnder(platform), 6);
  for (const Ref<EnemyController>& enemy : platform.enemyList) {
    ASSERT_TRUE(enemy);
    const Vec3 o = enemy->Object().Position() - kAt;
    EXPECT_LE(std::hypot(o.x, o.z), 3 + 1e-4f);
    EXPECT_NEAR(o.y, 0, 1e-4f);
    EXPECT_EQ(enemy->CollidedEvent.SubscriberCount(), 1u);
    EXPECT_FALSE(enemy->Object().GetComponent<Defender>()->animator->GetBool(Animator::kRunEnd));
  }
  // The rebuilt enemies count like the first ones.
  for (const Ref<EnemyController>& enemy : std::vector<Ref<EnemyController>>(platform.enemyList))
    platform.OnEnemyDeath(*enemy);
  EXPECT_EQ(platform.enemyCount, 0);
}

TEST_F(PlatformPlayTest, TheBossPlatformsResetBringsBackItsGatesSpikesAndAFullChibiBoss) {
  level->bossPhase.enemyCount = 25;
  PlatformController& platform = NewPlatform(kAt);
  LevelPhase phase = level->bossPhase;
  phase.gates = {Gate(0), Gate(1)};
  phase.spikeCount = 2;
  platform.InitAsBossPhase(phase, {1, 1, 1}, PlatformController::Theme::Roof);
  platform.Activate();
  ASSERT_EQ(platform.spikeParent->ChildCount(), 2);
  EXPECT_TRUE(platform.spikeParent->ActiveInHierarchy()) << "armed for the landing crowd";
  Claim(platform, 13);
  PutAlliesInPlay(3, kAt);
  platform.HideGates();
  platform.BossSapwnPoint();
  EXPECT_FALSE(platform.gateParent->ActiveSelf());
  EXPECT_FALSE(platform.spikeParent->ActiveSelf()) << "no spike ends the boss fight";
  const Ref<SceneObject> first = platform.chibiBoss;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetComponent<ChibiBoss>()->health, 120) << "10 per free enemy";
  Step(61);
  platform.currrntPlayerBoss->GetComponent<StandardPoolable>()->Dispose();  // the unit lost
  panel->alpha = 0;

  platform.ResetPlatform();
  EXPECT_TRUE(platform.gateParent->ActiveSelf());
  EXPECT_TRUE(platform.spikeParent->ActiveSelf()) << "the unfired spikes wait for the next crowd";
  EXPECT_EQ(panel->alpha, 1);
  ASSERT_TRUE(platform.chibiBoss);
  EXPECT_NE(platform.chibiBoss, first);
  SceneObject& chibi = *platform.chibiBoss;
  const ChibiBoss& chibiBoss = *chibi.GetComponent<ChibiBoss>();
  EXPECT_EQ(chibiBoss.health, 250) << "10 per enemy of the boss phase";
  EXPECT_EQ(chibiBoss.damage, 20);
  EXPECT_FALSE(chibiBoss.lookTarget) << "set again by the next landing";
  EXPECT_EQ(chibi.Position(), kAt);
  EXPECT_EQ(chibi.LocalScale(), Vec3(0));
  EXPECT_EQ(platform.enemyCount, 1);
  EXPECT_TRUE(platform.isFisrt);
  EXPECT_FALSE(platform.enemyCounter->Object().ActiveSelf());
  EXPECT_TRUE(platform.enemyList.empty());
  Step(61);
  EXPECT_FALSE(first) << "the reset removes the old chibi boss";
  EXPECT_EQ(EnemiesUnder(platform), 1);
  EXPECT_EQ(chibi.LocalScale(), Vec3(3));
}

TEST_F(PlatformPlayTest, AFinalLandingWithNoAllyInPlayMakesNoUnitButStillTheChibiBoss) {
  // First landing, nobody standing.
  boss->BossSapwnPoint();
  EXPECT_FALSE(boss->currrntPlayerBoss);
  EXPECT_EQ(AlliesLent(), 0u);
  ASSERT_TRUE(boss->chibiBoss);
  EXPECT_FALSE(boss->chibiBoss->GetComponent<ChibiBoss>()->lookTarget);
  EXPECT_EQ(boss->enemyCount, 1);
  // A landing with nobody standing is an ordinary outcome, so it logs nothing, unlike a missing
  // manager or template.
  EXPECT_TRUE(warnings.empty());

  // A landing with allies, a retry, then a landing with nobody again: the earlier unit, back in
  // its pool, is not what the chibi boss turns to.
  PutAlliesInPlay(5, {0, 0, 2});
  boss->BossSapwnPoint();
  ASSERT_TRUE(boss->currrntPlayerBoss);
  // Puts the unit back in its pool and empties the list, leaving no ally in play for the next
  // landing.
  boss->currrntPlayerBoss->GetComponent<StandardPoolable>()->Dispose();
  ListHolder::instance->attackers.clear();
  boss->ResetPlatform();
  boss->BossSapwnPoint();
  // The reference to the earlier unit must be emptied even though no new unit replaces it;
  // otherwise the new chibi boss would turn to a pooled object.
  EXPECT_FALSE(boss->currrntPlayerBoss);
  EXPECT_FALSE(boss->chibiBoss->GetComponent<ChibiBoss>()->lookTarget);
  EXPECT_EQ(AlliesLent(), 0u);
}

TEST_F(PlatformPlayTest, AMissingManagerOrTemplateIsOneWarningAndOnlyItsStepIsSkipped) {
  struct Case {
    const char* missing;  // also what the warning names
    std::function<void()> remove;
    std::function<void()> check;
    size_t warns = 1;  // the HUD, heard through an event, is no step of the platform's
  };
  auto destroy = [this](const char* name) {
    world.Scene().Destroy(*world.Scene().Find(name));
    Step();
  };
  const Case cases[] = {
      {"ListHolder", [&] { destroy("Allies"); },
       [this] {
         EXPECT_FALSE(boss->currrntPlayerBoss);
         EXPECT_EQ(boss->enemyCount, 1) << "the chibi boss step still runs";
       }},
      {"PoolingManager", [&] { destroy("Pools"); },
       [this] {
         EXPECT_FALSE(boss->currrntPlayerBoss);
         EXPECT_TRUE(boss->chibiBoss);
       }},
      {"standingAllyRecipe",
       [this] {
         PutAlliesInPlay(4, {0, 0, 0});
         boss->standingAllyRecipe = {};
       },
       [this] {
         EXPECT_FALSE(boss->currrntPlayerBoss);
         for (const Ref<SceneObject>& ally : ListHolder::instance->attackers)
           EXPECT_FALSE(ally->GetComponent<StandardPoolable>()->insidePool)
               << "allies stay in play when no unit can replace them";
       }},
      {"chibiBossPrefab",
       [this] {
         PutAlliesInPlay(4, {0, 0, 0});
         boss->chibiBossPrefab = {};
       },
       [this] {
         EXPECT_TRUE(boss->currrntPlayerBoss);
         EXPECT_FALSE(boss->chibiBoss);
         EXPECT_FALSE(boss->isFisrt);
         EXPECT_EQ(boss->enemyCount, 10) << "the enemies stay and can still clear it";
         EXPECT_EQ(boss->enemyList.size(), 10u);
       }},
      {"CanvasManager", [&] { destroy("Canvas"); },
       [this] {
         EXPECT_TRUE(boss->chibiBoss);
         int cleared = 0;
         boss->PlatformClearedEvent.Bind(boss, [n = &cleared] { ++*n; });
         boss->OnEnemyDeath(*boss->chibiBoss->GetComponent<EnemyController>());
         EXPECT_EQ(cleared, 1);
         EXPECT_EQ(CounterText(*boss), "0");
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    SetUp();
    c.remove();
    warnings.clear();
    boss->BossSapwnPoint();
    c.check();
    ASSERT_EQ(warnings.size(), c.warns);
    if (c.warns) {
      EXPECT_NE(warnings[0].find(c.missing), std::string::npos) << warnings[0];
    }
  }
}

}  // namespace
}  // namespace sky::test
