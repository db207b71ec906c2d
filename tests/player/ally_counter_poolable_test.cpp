// The head-count over a landed group, on the shipped counter template with plain pooled allies:
// counting down in any order and going with the last ally, a return that is not counted twice,
// hovering and easing over the allies still in play, facing the player, and the counter that is
// handed no one or taken back by its pool while some of its allies are still out.
#include "player/ally_counter_poolable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/pool.h"
#include "core/pooling_manager.h"
#include "engine/data/assets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "player/player_controller.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

void WriteCounterData(const TempDataDir& dir) {
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("layers.json", ReadSourceFile("data/layers.json"));
  dir.Write("templates/AllyCounter.json", ReadSourceFile("data/templates/AllyCounter.json"));
  dir.Write("templates/Ally.json", R"({"components": [{"type": "StandardPoolable"}]})");
  dir.Write("assets/PoolRecipe/Allies.json",
            R"({"startingPoolSize": 4, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  dir.Write("assets/PoolRecipe/Counters.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "AllyCounter"})");
  dir.Write("assets/PoolRecipe/OneCounter.json",
            R"({"startingPoolSize": 1, "poolType": "Static", "poolablePrefab": "AllyCounter"})");
  dir.Write("scenes/S.json", R"({"objects": [{"name": "Pools", "components": [
    {"type": "PoolingManager", "poolRecipes": ["Allies", "Counters", "OneCounter"]}]}]})");
}

class CounterTest : public testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    WriteCounterData(data);
    ASSERT_TRUE(EnterFirstScene(world, data.Path(), assets));
    pools = PoolingManager::instance.Get();
    ASSERT_TRUE(pools);
    // The player stands still and out of play: only its position is wanted.
    SceneObject& playerObject = world.Scene().CreateObject("Player");
    playerObject.SetActive(false);
    player = &playerObject.AddComponent<PlayerController>();
    PlayerController::instance = player;
  }
  void TearDown() override { PlayerController::instance.Reset(); }

  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }

  // Allies lent out and standing at `at`, as a landing places them.
  std::vector<Ref<StandardPoolable>> Land(const std::vector<Vec3>& at) {
    std::vector<Ref<StandardPoolable>> out;
    for (const Vec3& p : at) {
      StandardPoolable* ally = pools->Request("Allies");
      EXPECT_TRUE(ally);
      if (!ally) continue;
      ally->Object().SetPosition(p);
      out.emplace_back(ally);
    }
    return out;
  }
  // `ally`, back in its pool, lent out once more and given back again.
  void ReturnAgain(StandardPoolable& ally) {
    ASSERT_TRUE(ally.insidePool);
    std::vector<StandardPoolable*> others;
    StandardPoolable* lent = nullptr;
    while ((lent = pools->Request("Allies")) != &ally && others.size() < 16) others.push_back(lent);
    ASSERT_EQ(lent, &ally);
    for (StandardPoolable* other : others) other->Dispose();
    ally.Dispose();
  }
  AllyCounterPoolable* Counter(const char* recipe = "Counters") {
    auto* counter = pools->Request<AllyCounterPoolable>(std::string_view(recipe));
    EXPECT_TRUE(counter);
    return counter;
  }
  Pool& PoolOf(const char* recipe) const { return *pools->FindPool(pools->FindRecipe(recipe)); }
  static std::string Shown(const AllyCounterPoolable& counter) { return counter.text->text; }
  static void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
  }

  TempDataDir data;
  World world;
  std::unique_ptr<Assets> assets;
  PoolingManager* pools = nullptr;
  PlayerController* player = nullptr;
};

TEST_F(CounterTest, CountsEachAllyOnceInAnyOrderAndGoesBackWithTheLast) {
  struct Case {
    std::vector<int> order;  // the group is as large as the order is long
  };
  const Case cases[] = {{{0}}, {{0, 1, 2}}, {{2, 0, 1}}, {{1, 3, 0, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.order));
    std::vector<Vec3> at;
    for (size_t i = 0; i < c.order.size(); ++i) at.emplace_back(static_cast<float>(i) * 2, 0, 0);
    const std::vector<Ref<StandardPoolable>> group = Land(at);
    AllyCounterPoolable* counter = Counter();
    ASSERT_TRUE(counter);
    counter->SetAllies(group);
    EXPECT_EQ(Shown(*counter), std::to_string(group.size()));

    size_t left = group.size();
    for (const int index : c.order) {
      StandardPoolable& ally = *group[static_cast<size_t>(index)];
      ally.Dispose();
      --left;
      EXPECT_EQ(Shown(*counter), std::to_string(left));
      EXPECT_EQ(counter->insidePool, left == 0);
      if (left == 0) break;
      // Back in play elsewhere and back in its pool again: counted once only.
      ReturnAgain(ally);
      EXPECT_EQ(Shown(*counter), std::to_string(left));
      EXPECT_FALSE(counter->insidePool);
    }
    EXPECT_TRUE(counter->currentAllies.empty());
    for (const Ref<StandardPoolable>& ally : group)
      EXPECT_EQ(ally->PoolReturnEvent.SubscriberCount(), 0u);
  }
}

TEST_F(CounterTest, HoversOverTheMiddleOfTheAlliesStillInPlay) {
  const std::vector<Ref<StandardPoolable>> group =
      Land({Vec3(0, 0, 0), Vec3(6, 0, 0), Vec3(0, 3, 9)});
  AllyCounterPoolable* counter = Counter();
  ASSERT_TRUE(counter);
  counter->SetAllies(group);
  // Placed at once, before any frame.
  ExpectNear(counter->Object().Position(), Vec3(2, 1 + 5, 3));

  group[2]->Dispose();
  Step(1, 0.25f);
  ExpectNear(counter->Object().Position(), Vec3(3, 5, 0));

  // The remaining allies walk: the counter follows them.
  group[0]->Object().SetPosition(Vec3(10, 0, 10));
  Step(1, 0.25f);
  ExpectNear(counter->Object().Position(), Vec3(8, 5, 5));
}

TEST_F(CounterTest, EasesTowardTheCentreByTheFrameTimeAndLandsOnItFromAFifthOfASecond) {
  struct Case {
    float dt, share;  // the share of the gap closed in one frame
  };
  const Case cases[] = {{1.0f / 60, 5.0f / 60}, {0.1f, 0.5f}, {0.2f, 1}, {0.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    const std::vector<Ref<StandardPoolable>> group = Land({Vec3(0), Vec3(4, 0, 0)});
    AllyCounterPoolable* counter = Counter();
    ASSERT_TRUE(counter);
    counter->SetAllies(group);
    const Vec3 from(2, 5, 0);
    ExpectNear(counter->Object().Position(), from);
    for (const Ref<StandardPoolable>& ally : group)
      ally->Object().SetPosition(ally->Object().Position() + Vec3(0, 0, 10));
    Step(1, c.dt);
    ExpectNear(counter->Object().Position(), from + Vec3(0, 0, 10 * c.share));
    for (const Ref<StandardPoolable>& ally : group) ally->Dispose();
    ASSERT_TRUE(counter->insidePool);
  }
}

TEST_F(CounterTest, FacesThePlayerFromWhereverItHovers) {
  const Vec3 players[] = {Vec3(0, 20, -25), Vec3(30, 5, 0), Vec3(-10, 40, 25)};
  const std::vector<Ref<StandardPoolable>> group = Land({Vec3(0), Vec3(2, 0, 2)});
  AllyCounterPoolable* counter = Counter();
  ASSERT_TRUE(counter);
  counter->SetAllies(group);
  for (const Vec3& at : players) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{at.x, at.y, at.z}));
    player->Object().SetPosition(at);
    Step(1, 0.25f);
    const SceneObject& self = counter->Object();
    ExpectNear(self.TransformDirection(kForward), Normalized(at - self.Position()));
    // Labels are drawn far to near: the badge must stay behind the number the player reads.
    const SceneObject* badge = self.Find("Label/Badge");
    ASSERT_TRUE(badge);
    EXPECT_GT(glm::length(at - badge->Position()),
              glm::length(at - counter->text->Object().Position()));
  }
  // Without a player it still follows its group.
  PlayerController::instance.Reset();
  group[0]->Dispose();
  Step(1, 0.25f);
  ExpectNear(counter->Object().Position(), Vec3(2, 5, 2));
}

TEST_F(CounterTest, AnAllyDestroyedOutsideItsPoolComesOffTheCount) {
  struct Case {
    int destroyed;  // of a group of three, the first ones
    int returned;   // the ones after them, given back in the same frame
    const char* shown;
    bool counterBack;
    float centreX;  // of those left
  };
  const Case cases[] = {
      {1, 0, "2", false, 4.5f}, {3, 0, "0", true, 0}, {1, 1, "1", false, 6}, {2, 1, "0", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.destroyed << " destroyed, " << c.returned << " back");
    const std::vector<Ref<StandardPoolable>> group = Land({Vec3(0), Vec3(3, 0, 0), Vec3(6, 0, 0)});
    AllyCounterPoolable* counter = Counter();
    ASSERT_TRUE(counter);
    counter->SetAllies(group);
    for (int i = 0; i < c.destroyed; ++i)
      world.Scene().Destroy(group[static_cast<size_t>(i)]->Object());
    for (int i = c.destroyed; i < c.destroyed + c.returned; ++i)
      group[static_cast<size_t>(i)]->Dispose();
    Step(2, 0.25f);
    EXPECT_EQ(Shown(*counter), c.shown);
    EXPECT_EQ(counter->insidePool, c.counterBack);
    if (c.counterBack) continue;
    ExpectNear(counter->Object().Position(), Vec3(c.centreX, 5, 0));
    for (const Ref<StandardPoolable>& ally : group)
      if (ally) ally->Dispose();
    EXPECT_TRUE(counter->insidePool);
  }
}

TEST_F(CounterTest, AGroupWithNoOneInPlaySendsTheCounterStraightBack) {
  StandardPoolable* returned = Land({Vec3(0)})[0].Get();
  ASSERT_TRUE(returned);
  returned->Dispose();
  struct Case {
    const char* name;
    std::vector<Ref<StandardPoolable>> allies;
  };
  const Case cases[] = {
      {"empty", {}},
      {"none", {Ref<StandardPoolable>()}},
      {"already in its pool", {Ref<StandardPoolable>(returned)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllyCounterPoolable* counter = Counter();
    ASSERT_TRUE(counter);
    counter->SetAllies(c.allies);
    EXPECT_TRUE(counter->insidePool);
    EXPECT_TRUE(counter->currentAllies.empty());
    EXPECT_EQ(PoolOf("Counters").actives.size(), 0u);
    Step();
  }
  EXPECT_EQ(returned->PoolReturnEvent.SubscriberCount(), 0u);

  // Among allies in play, one already back in its pool is neither counted nor centred on, and
  // its next return is no business of this counter.
  const std::vector<Ref<StandardPoolable>> group = Land({Vec3(4, 0, 0)});
  ASSERT_NE(group[0].Get(), returned);
  AllyCounterPoolable* counter = Counter();
  ASSERT_TRUE(counter);
  counter->SetAllies({Ref<StandardPoolable>(returned), group[0]});
  EXPECT_EQ(Shown(*counter), "1");
  ExpectNear(counter->Object().Position(), Vec3(4, 5, 0));
  ReturnAgain(*returned);
  EXPECT_EQ(Shown(*counter), "1");
  EXPECT_FALSE(counter->insidePool);
}

TEST_F(CounterTest, ACounterTakenBackEarlyLetsGoOfTheAlliesStillOut) {
  enum class Road { ReclaimAll, ReusedWhenExhausted };
  for (const Road road : {Road::ReclaimAll, Road::ReusedWhenExhausted}) {
    SCOPED_TRACE(static_cast<int>(road));
    const std::vector<Ref<StandardPoolable>> first = Land({Vec3(0), Vec3(2, 0, 0)});
    AllyCounterPoolable* counter = Counter("OneCounter");
    ASSERT_TRUE(counter);
    counter->SetAllies(first);
    first[0]->Dispose();

    if (road == Road::ReclaimAll) {
      PoolOf("OneCounter").ReclaimAll();
      EXPECT_TRUE(counter->insidePool);
      EXPECT_TRUE(counter->currentAllies.empty());
      EXPECT_EQ(first[1]->PoolReturnEvent.SubscriberCount(), 0u);
      // Lent out again but not handed its group yet: an old ally's return must not send it back.
      ASSERT_EQ(Counter("OneCounter"), counter);
      first[1]->Dispose();
      EXPECT_FALSE(counter->insidePool);
      Step();
    } else {
      // The only counter is lent to the next group while the first one still has an ally out.
      ASSERT_EQ(Counter("OneCounter"), counter);
    }
    const std::vector<Ref<StandardPoolable>> second = Land({Vec3(10, 0, 0), Vec3(12, 0, 0)});
    counter->SetAllies(second);
    EXPECT_EQ(Shown(*counter), "2");
    if (road == Road::ReusedWhenExhausted) {
      EXPECT_EQ(first[1]->PoolReturnEvent.SubscriberCount(), 0u);
      first[1]->Dispose();
    }
    EXPECT_EQ(Shown(*counter), "2");
    EXPECT_FALSE(counter->insidePool);
    Step(1, 0.25f);
    ExpectNear(counter->Object().Position(), Vec3(11, 5, 0));
    for (const Ref<StandardPoolable>& ally : second) ally->Dispose();
    EXPECT_TRUE(counter->insidePool);
  }
}

}  // namespace
}  // namespace sky::test
