// Object pools loaded from a small data directory: lending, exhaustion, returns, particle effects
// that give themselves back, persistence across scene loads, and the data checks on recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/particle_poolable.h"
#include "core/pooling_manager.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/services/log.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

using test::TempDataDir;
constexpr float kDt = 1.0f / 60;

// Counts its own pool notifications and the events it raised, and writes them to a shared log.
class CountingPoolable : public StandardPoolable {
 public:
  struct Note {
    const char* what;
    const CountingPoolable* who;
    int64_t frame;
    friend bool operator==(const Note&, const Note&) = default;
  };
  inline static std::vector<Note> log;

  int leaves = 0, returns = 0, returnEvents = 0, settles = 0;
  bool canHide = false;         // what OnPoolHide answers
  bool activeAtSettle = false;  // the object's own switch when it last settled
  void OnCreate() override { PoolReturnEvent.Subscribe(this, &CountingPoolable::OnReturnEvent); }
  void OnPoolLeave() override { Write("leave", leaves); }
  void OnPoolReturn() override { Write("return", returns); }
  void OnPoolSettle() override {
    activeAtSettle = Object().ActiveSelf();
    Write("settle", settles);
  }
  bool OnPoolHide() override { return canHide; }
  void OnReturnEvent() { Write("return event", returnEvents); }

 private:
  void Write(const char* what, int& count) {
    ++count;
    log.push_back({what, this, Time().FrameCount()});
  }
};
// The Ally template below names this type in its JSON, so it has to be registered before a scene
// can build one.
SKY_REGISTER_COMPONENT(CountingPoolable);

// Gives the objects it holds back in its next update, as a platform's clearing does mid-frame.
class FrameReturner : public Component {
 public:
  std::vector<CountingPoolable*> due;
  void OnUpdate() override {
    for (CountingPoolable* p : due) p->DisposeHidden();
    due.clear();
  }
};
SKY_REGISTER_COMPONENT(FrameReturner);

// `poolsFields` completes the manager's JSON object after its type, so it must be bare members
// without braces or a leading comma.
void WriteData(const TempDataDir& dir, const std::string& poolsFields) {
  dir.Write("build.json", R"({"scenes": ["Stage", "Next"]})");
  dir.Write("templates/Ally.json", R"({"components": [{"type": "CountingPoolable"}]})");
  // The burst emits for 0.05 s and its particles live 0.05 s, so it is over after about 0.1 s, or
  // roughly 6 steps of kDt.
  dir.Write("templates/Burst.json", R"({"components": [
      {"type": "ParticleEffect", "duration": 0.05, "lifetime": 0.05, "burstCount": 3},
      {"type": "ParticlePoolable"}]})");
  dir.Write("assets/PoolRecipe/Allies.json",
            R"({"startingPoolSize": 2, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  dir.Write("assets/PoolRecipe/Fixed.json",
            R"({"startingPoolSize": 2, "poolType": "Static", "poolablePrefab": "Ally"})");
  dir.Write("assets/PoolRecipe/Bursts.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "Burst"})");
  // Valid but not listed by the manager: the library can hand out this recipe although no pool
  // exists for it.
  dir.Write("assets/PoolRecipe/Unused.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  // The manager sits under "Level" rather than at the root, so a persistent one has to detach
  // itself. Both scenes get the same text, so loading the second brings in a second manager.
  const std::string manager =
      R"({"objects": [{"name": "Level", "children": [{"name": "Pools", "components": [)"
      R"({"type": "PoolingManager", )" +
      poolsFields + "}]}]}]}";
  dir.Write("scenes/Stage.json", manager);
  dir.Write("scenes/Next.json", manager);
}

class PoolTest : public testing::Test {
 protected:
  // Has to run before the other helpers, which dereference `assets` and `manager` without checking
  // them.
  void Load(bool persistent = false) {
    WriteData(dir, std::string(R"("persistent": )") + (persistent ? "true" : "false") +
                       R"(, "poolRecipes": ["Allies", "Fixed", "Bursts"])");
    ASSERT_TRUE(test::EnterFirstScene(world, dir.Path(), assets));
    manager = PoolingManager::instance.Get();
    ASSERT_TRUE(manager);
  }
  const PoolRecipe* Recipe(const char* name) {
    // The raw pointer is used after the returned handle is gone, so it relies on the library
    // keeping the record.
    return assets->Library().Get<PoolRecipe>(name).get();
  }
  // Dereferences the lookup directly, so pass only recipes that Load lists.
  Pool& PoolOf(const char* name) { return *manager->FindPool(Recipe(name)); }
  // Gives null when the lent object is of another type, but that object stays lent.
  CountingPoolable* Lend(const char* name) {
    return dynamic_cast<CountingPoolable*>(manager->Request(Recipe(name)));
  }
  // Keeps the order of `actives`, which runs from the oldest loan to the newest, so tests can
  // compare it directly.
  static std::vector<StandardPoolable*> Actives(const Pool& pool) {
    std::vector<StandardPoolable*> out;
    for (const auto& p : pool.actives) out.push_back(p.Get());
    return out;
  }

  // Members are destroyed in reverse order: the assets go first, then the world, and the directory
  // last.
  TempDataDir dir;
  World world;
  std::unique_ptr<Assets> assets;
  PoolingManager* manager = nullptr;
};

TEST_F(PoolTest, PoolsAreBuiltOnCreationUnderHoldersNamedAfterTheirTemplates) {
  Load();
  ASSERT_EQ(manager->pools.size(), 3u);
  Pool& allies = PoolOf("Allies");
  ASSERT_TRUE(allies.poolableParent);
  EXPECT_EQ(allies.poolableParent->Name(), "Ally_Parent");
  EXPECT_EQ(allies.poolableParent->Parent(), &manager->Object());
  EXPECT_EQ(PoolOf("Bursts").poolableParent->Name(), "Burst_Parent");
  ASSERT_EQ(allies.queue.size(), 2u);
  for (const auto& p : allies.queue) {
    EXPECT_TRUE(p->insidePool);
    EXPECT_FALSE(p->Object().ActiveSelf());
    EXPECT_EQ(p->Object().Parent(), allies.poolableParent.Get());
  }
}

TEST_F(PoolTest, LendAndGiveBackRunEachHandlingOnceAndASecondDisposeIsIgnored) {
  Load();
  Pool& pool = PoolOf("Allies");
  CountingPoolable* ally = Lend("Allies");
  ASSERT_TRUE(ally);
  EXPECT_FALSE(ally->insidePool);
  EXPECT_TRUE(ally->Object().ActiveSelf());
  EXPECT_EQ(ally->leaves, 1);
  EXPECT_EQ(Actives(pool), std::vector<StandardPoolable*>{ally});

  // Moves the lent object away from its holder, so that the parent check after Dispose proves it
  // was put back.
  SceneObject& elsewhere = world.Scene().CreateObject("Platform");
  ally->Object().SetParent(&elsewhere);
  ally->Dispose();
  ally->Dispose();
  EXPECT_EQ(ally->returns, 1);
  EXPECT_EQ(ally->returnEvents, 1);
  EXPECT_TRUE(ally->insidePool);
  EXPECT_FALSE(ally->Object().ActiveSelf());
  EXPECT_EQ(ally->Object().Parent(), pool.poolableParent.Get()) << "back under its holder";
  EXPECT_TRUE(pool.actives.empty());
  EXPECT_EQ(pool.queue.size(), 2u);
  // Of the two objects, one stayed queued while `ally` was out, so `ally` must now stand behind
  // it.
  EXPECT_EQ(pool.queue.back(), ally) << "returns go to the back of the queue";
}

// A platform's clearing gives back more objects than a frame settles: each goes back and raises
// its event at once, in the order given; the unseen tidying follows a frame's budget at a time,
// oldest first, once each; one lent again before its turn is settled just before it leaves.
TEST_F(PoolTest, ABulkReturnIsSettledOverFramesOnceEachAndBeforeAnyLendingAgain) {
  Load();
  Pool& pool = PoolOf("Allies");
  constexpr int kBudget = PoolingManager::kSettlesPerFrame;
  std::vector<CountingPoolable*> allies;
  for (int i = 0; i < 2 * kBudget + 10; ++i) allies.push_back(Lend("Allies"));
  ASSERT_NE(allies.back(), nullptr);
  world.Step(kDt);
  CountingPoolable::log.clear();
  const int64_t clearFrame = world.Scene().Time().FrameCount();
  for (CountingPoolable* ally : allies) ally->Dispose();

  std::vector<CountingPoolable::Note> expected;
  for (const CountingPoolable* ally : allies) {
    expected.push_back({"return", ally, clearFrame});
    expected.push_back({"return event", ally, clearFrame});
  }
  EXPECT_EQ(CountingPoolable::log, expected)
      << "every return and its event in the clearing's frame";
  for (const CountingPoolable* ally : allies) {
    EXPECT_TRUE(ally->insidePool);
    EXPECT_FALSE(ally->Object().ActiveSelf());
    EXPECT_TRUE(ally->AwaitsSettling());
  }

  CountingPoolable::log.clear();
  world.Step(kDt);
  ASSERT_EQ(CountingPoolable::log.size(), static_cast<size_t>(kBudget)) << "one frame's budget";
  for (int i = 0; i < kBudget; ++i)
    EXPECT_EQ(CountingPoolable::log[static_cast<size_t>(i)].who, allies[static_cast<size_t>(i)])
        << "oldest first";

  // Lent again: the queue's order reaches one not yet settled.
  CountingPoolable::log.clear();
  std::vector<CountingPoolable*> again;
  for (int i = 0; i <= kBudget; ++i) again.push_back(Lend("Allies"));
  CountingPoolable* early = again.back();
  ASSERT_EQ(early, allies[static_cast<size_t>(kBudget)]);
  const int64_t frame = world.Scene().Time().FrameCount();
  ASSERT_GE(CountingPoolable::log.size(), 2u);
  const std::vector<CountingPoolable::Note> tail(CountingPoolable::log.end() - 2,
                                                 CountingPoolable::log.end());
  EXPECT_EQ(tail, (std::vector<CountingPoolable::Note>{{"settle", early, frame},
                                                       {"leave", early, frame}}));

  for (int i = 0; i < 10 && !pool.unsettled.empty(); ++i) world.Step(kDt);
  EXPECT_TRUE(pool.unsettled.empty());
  for (const CountingPoolable* ally : allies) {
    EXPECT_EQ(ally->settles, 1) << "once for its one return";
    EXPECT_FALSE(ally->AwaitsSettling());
  }
  EXPECT_EQ(pool.queue.size() + pool.actives.size(), allies.size()) << "no object lost or made";
}

// Given back hidden, a clearing's objects still return and raise their events at once and in
// order; their trees stay on (what is seen was stopped by the object) and are switched off as
// each settles, a frame's budget at a time, or just before it is lent again. One that cannot
// hide itself is switched off at once.
TEST_F(PoolTest, AHiddenBulkReturnIsSwitchedOffAsItSettles) {
  Load();
  Pool& pool = PoolOf("Allies");
  constexpr int kBudget = PoolingManager::kSettlesPerFrame;
  std::vector<CountingPoolable*> allies;
  for (int i = 0; i < 2 * kBudget + 10; ++i) allies.push_back(Lend("Allies"));
  ASSERT_NE(allies.back(), nullptr);
  CountingPoolable* plain = allies[1];  // hides nothing
  for (CountingPoolable* ally : allies) ally->canHide = ally != plain;
  world.Step(kDt);
  CountingPoolable::log.clear();
  const int64_t clearFrame = world.Scene().Time().FrameCount();
  for (CountingPoolable* ally : allies) ally->DisposeHidden();

  std::vector<CountingPoolable::Note> expected;
  for (const CountingPoolable* ally : allies) {
    expected.push_back({"return", ally, clearFrame});
    expected.push_back({"return event", ally, clearFrame});
  }
  EXPECT_EQ(CountingPoolable::log, expected) << "every return and its event at once, in order";
  for (const CountingPoolable* ally : allies) {
    EXPECT_TRUE(ally->insidePool);
    EXPECT_EQ(ally->Object().ActiveSelf(), ally != plain);
    EXPECT_EQ(ally->AwaitsSwitchingOff(), ally != plain);
  }

  // Lent again before its turn: switched off as it settles, then on as it leaves.
  world.Step(kDt);
  CountingPoolable::log.clear();
  std::vector<CountingPoolable*> again;
  for (int i = 0; i <= kBudget; ++i) again.push_back(Lend("Allies"));
  CountingPoolable* early = again.back();
  ASSERT_EQ(early, allies[static_cast<size_t>(kBudget)]);
  EXPECT_FALSE(early->activeAtSettle);
  EXPECT_TRUE(early->Object().ActiveSelf());
  EXPECT_FALSE(early->AwaitsSwitchingOff());
  EXPECT_EQ(early->leaves, 2);

  for (int i = 0; i < 10 && !pool.unsettled.empty(); ++i) world.Step(kDt);
  EXPECT_TRUE(pool.unsettled.empty());
  for (const CountingPoolable* ally : allies) {
    EXPECT_EQ(ally->settles, 1) << "once for its one return";
    EXPECT_FALSE(ally->activeAtSettle) << "switched off before its settling";
    EXPECT_FALSE(ally->AwaitsSwitchingOff());
    EXPECT_EQ(ally->Object().ActiveSelf(), !ally->insidePool);
  }
  EXPECT_EQ(pool.queue.size() + pool.actives.size(), allies.size()) << "no object lost or made";
}

// A frame's settling leaves alone what came back in it, and each object lent or given back in
// it takes one settling off its budget: a clearing's frame does its returns and no tidying. The
// frames after it settle a full budget again.
TEST_F(PoolTest, AFrameSettlesLessForItsOwnPoolTrafficAndNothingItTookBack) {
  constexpr int kBudget = PoolingManager::kSettlesPerFrame;
  constexpr int kEarlier = 10;  // given back before the frame
  struct Case {
    int returnsInFrame;
    int earlierSettledInFrame;
  };
  const Case cases[] = {{0, kEarlier}, {5, kEarlier}, {kBudget - 4, 4}, {kBudget + 3, 0}};
  Load();
  Pool& pool = PoolOf("Allies");
  auto& returner = world.Scene().CreateObject("clearing").AddComponent<FrameReturner>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.returnsInFrame << " returns in the frame");
    std::vector<CountingPoolable*> earlier, inFrame;
    for (int i = 0; i < kEarlier; ++i) earlier.push_back(Lend("Allies"));
    for (int i = 0; i < c.returnsInFrame; ++i) inFrame.push_back(Lend("Allies"));
    ASSERT_TRUE(std::find(inFrame.begin(), inFrame.end(), nullptr) == inFrame.end());
    for (CountingPoolable* p : inFrame) p->canHide = true;
    world.Step(kDt);
    for (CountingPoolable* p : earlier) p->Dispose();
    returner.due = inFrame;
    CountingPoolable::log.clear();
    world.Step(kDt);
    int settled = 0;
    for (const CountingPoolable::Note& note : CountingPoolable::log)
      if (std::string(note.what) == "settle") ++settled;
    EXPECT_EQ(settled, c.earlierSettledInFrame);
    for (size_t i = 0; i < earlier.size(); ++i)
      EXPECT_EQ(earlier[i]->AwaitsSettling(), static_cast<int>(i) >= c.earlierSettledInFrame)
          << "oldest first";
    for (const CountingPoolable* p : inFrame) {
      EXPECT_TRUE(p->insidePool);
      EXPECT_TRUE(p->AwaitsSettling()) << "not in the frame it came back";
      EXPECT_TRUE(p->Object().ActiveSelf()) << "hidden, still on";
    }
    CountingPoolable::log.clear();
    world.Step(kDt);
    int next = 0;
    for (const CountingPoolable::Note& note : CountingPoolable::log)
      if (std::string(note.what) == "settle") ++next;
    EXPECT_EQ(next, std::min(kBudget, kEarlier - c.earlierSettledInFrame + c.returnsInFrame))
        << "a full budget the frame after";
    for (int i = 0; i < 10 && !pool.unsettled.empty(); ++i) world.Step(kDt);
    EXPECT_TRUE(pool.unsettled.empty());
    for (const CountingPoolable* p : inFrame) EXPECT_FALSE(p->Object().ActiveSelf());
  }
}

TEST_F(PoolTest, AnExhaustedPoolGrowsWhenDynamicAndTakesTheOldestWhenStatic) {
  Load();
  std::vector<std::string> dropped;
  std::vector<Logger::LogLevel> levels;
  Logger::SetWatcher([&](std::string_view text, Logger::LogLevel level, const SceneObject*) {
    dropped.emplace_back(text);
    levels.push_back(level);
  });
  // A growing pool works as meant and only informs; one that takes a lent object back warns.
  struct Case {
    const char* recipe;
    size_t population;  // objects the pool owns after three requests
    bool thirdIsFirst;
    Logger::LogLevel level;
  };
  for (const Case& c : {Case{"Allies", 3, false, Logger::LogLevel::Info},
                        Case{"Fixed", 2, true, Logger::LogLevel::Warning}}) {
    SCOPED_TRACE(c.recipe);
    dropped.clear();
    levels.clear();
    Pool& pool = PoolOf(c.recipe);
    CountingPoolable* first = Lend(c.recipe);
    CountingPoolable* second = Lend(c.recipe);
    CountingPoolable* third = Lend(c.recipe);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(third == first, c.thirdIsFirst);
    EXPECT_EQ(pool.queue.size() + pool.actives.size(), c.population);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0],
              "No more inactive objects inside pool with parent: Ally_Parent. Pool "
              "type: " +
                  std::string(c.thirdIsFirst ? "Static" : "Dynamic"));
    EXPECT_EQ(levels, std::vector<Logger::LogLevel>{c.level});
    if (c.thirdIsFirst) {
      EXPECT_EQ(Actives(pool), (std::vector<StandardPoolable*>{second, first}));
      EXPECT_EQ(first->leaves, 2);
      EXPECT_EQ(first->returns, 0) << "a recycled object is not returned first";
    } else {
      EXPECT_EQ(Actives(pool), (std::vector<StandardPoolable*>{first, second, third}));
    }
  }
  Logger::SetWatcher({});
}

// A fight drains a pool many times a second: each pool says it ran dry once, not per request.
TEST_F(PoolTest, AnExhaustedPoolSaysSoOnceHoweverOftenItRunsDry) {
  Load();
  std::vector<std::string> said;
  Logger::SetWatcher([&](std::string_view text, Logger::LogLevel, const SceneObject*) {
    said.emplace_back(text);
  });
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(Lend("Allies"));
    ASSERT_TRUE(Lend("Fixed"));
  }
  Logger::SetWatcher({});
  EXPECT_EQ(said, (std::vector<std::string>{
                      "No more inactive objects inside pool with parent: Ally_Parent. Pool type: "
                      "Dynamic",
                      "No more inactive objects inside pool with parent: Ally_Parent. Pool type: "
                      "Static"}));
}

TEST_F(PoolTest, AnEmptyStaticPoolGrowsByOneInsteadOfLendingNothing) {
  Load();
  // Built by hand because the data check refuses a Static recipe of size 0.
  auto recipe = std::make_shared<PoolRecipe>();
  recipe->startingPoolSize = 0;
  recipe->poolType = Pool::PoolType::Static;
  // Assigns through the TemplateRef base, since FindTemplate's result is not tied to a component
  // type.
  static_cast<TemplateRef&>(recipe->poolablePrefab) = assets->FindTemplate("Ally");
  Pool pool(*recipe, manager->Object());
  StandardPoolable* lent = pool.Request();
  ASSERT_TRUE(lent);
  EXPECT_EQ(pool.actives.size(), 1u);
  EXPECT_EQ(pool.Request(), lent) << "once it has one, it recycles it";
  EXPECT_EQ(pool.actives.size(), 1u);
}

TEST_F(PoolTest, ReclaimingTakesBackOnlyWhatIsLentOldestFirst) {
  Load();
  CountingPoolable* a = Lend("Allies");
  CountingPoolable* b = Lend("Allies");
  CountingPoolable* fixed = Lend("Fixed");
  // Both Allies objects are out, so the queue is empty beforehand and its final order, a then b,
  // comes purely from the order of reclaiming.
  manager->ReclaimPool(Recipe("Allies"));
  EXPECT_TRUE(PoolOf("Allies").actives.empty());
  EXPECT_EQ(PoolOf("Allies").queue.front(), a);
  EXPECT_EQ(PoolOf("Allies").queue.back(), b);
  EXPECT_FALSE(fixed->insidePool) << "other pools are left alone";
  manager->ReclaimAllPools();
  manager->ReclaimAllPools();  // nothing lent: nothing happens
  EXPECT_TRUE(fixed->insidePool);
  // Checked after the second ReclaimAllPools, so a sum of 3, one per object, also shows that
  // nobody was returned twice.
  EXPECT_EQ(a->returns + b->returns + fixed->returns, 3);
}

TEST_F(PoolTest, RequestAsAnotherTypeGivesNoneAndMissingRecipesLogAndLendNothing) {
  Load();
  // Starts capturing after Load, so messages from building the pools are not counted.
  CapturedLog log(world.Log());
  EXPECT_EQ(manager->Request<ParticlePoolable>(Recipe("Allies")), nullptr);
  EXPECT_EQ(PoolOf("Allies").actives.size(), 1u) << "lent out all the same";
  EXPECT_TRUE(manager->Request<CountingPoolable>(std::string_view("Allies")));

  EXPECT_EQ(manager->Request(Recipe("Unused")), nullptr);
  EXPECT_EQ(manager->Request(std::string_view("Nope")), nullptr);
  // The cast selects the recipe overload; a bare nullptr could also be meant for the string_view
  // one.
  EXPECT_EQ(manager->Request(static_cast<const PoolRecipe*>(nullptr)), nullptr);
  manager->ReclaimPool(Recipe("Unused"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "no pool for recipe \"Unused\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no pool for recipe \"Nope\""), 1);
  // Four calls above find no pool, yet three warnings are expected; the text for "Unused" appears
  // once although both Request and ReclaimPool were given that recipe.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST_F(PoolTest, AParticleEffectPlaysWhenLentAndReturnsItselfWhenItStops) {
  Load();
  Pool& pool = PoolOf("Bursts");
  auto* burst = manager->Request<ParticlePoolable>(Recipe("Bursts"));
  ASSERT_TRUE(burst && burst->particle);
  // With playOnCreate off, the playing seen on the next line has to come from being lent.
  EXPECT_FALSE(burst->particle->playOnCreate);
  EXPECT_TRUE(burst->particle->IsPlaying());
  // The limit of 60 steps, one second, far exceeds the effect's 0.1 s and keeps the test finite
  // should the effect never return.
  for (int i = 0; i < 60 && !burst->insidePool; ++i) world.Step(kDt);
  EXPECT_TRUE(burst->insidePool);
  EXPECT_TRUE(pool.actives.empty());
  EXPECT_EQ(pool.queue.size(), 1u);
  // The pool holds one object, so getting the same pointer back shows that it was reused and the
  // pool did not grow.
  EXPECT_EQ(manager->Request(Recipe("Bursts")), burst) << "and can be lent again";
  EXPECT_TRUE(burst->particle->IsPlaying());
}

TEST_F(PoolTest, APersistentManagerSurvivesALoadReclaimsBeforeItAndItsCopyDestroysItself) {
  Load(true);
  // The GameManager appears after the pools are built, so the manager must be able to connect to
  // its event later than its own creation.
  GameManager& game = world.Scene().CreateObject("GameManager").AddComponent<GameManager>();
  world.Step(kDt);
  EXPECT_EQ(manager->Object().Parent(), nullptr) << "detached to the root";
  CountingPoolable* ally = Lend("Allies");
  SceneObject& platform = world.Scene().CreateObject("Platform");
  // The platform belongs to the scene about to be left. An ally still attached to it would go with
  // it, so the reclaim has to happen on the event, before the load.
  ally->Object().SetParent(&platform);

  game.LevelAboutToChangeEvent.Raise();
  EXPECT_TRUE(ally->insidePool);
  EXPECT_EQ(ally->Object().Parent(), PoolOf("Allies").poolableParent.Get());

  // A Ref can be tested after the load, whereas the plain `manager` pointer cannot tell whether
  // its object still exists.
  Ref<PoolingManager> kept = manager;
  // Index 1 is "Next", which brings its own persistent manager. The step that follows lets the
  // duplicate's removal finish before managers are counted.
  ASSERT_TRUE(world.Scenes().LoadNow(1));
  world.Step(kDt);
  ASSERT_TRUE(kept);
  EXPECT_EQ(PoolingManager::instance, kept.Get()) << "the next scene's copy was a duplicate";
  std::vector<PoolingManager*> managers;
  // Searches below each root because the survivor is a root itself while a leftover copy would sit
  // under "Level".
  for (SceneObject* root : world.Scene().Roots()) root->GetComponentsInChildren(managers, true);
  EXPECT_EQ(managers.size(), 1u);
  // Still the starting size of 2, so the ally lent before the load came back and was not lost with
  // its platform.
  EXPECT_EQ(PoolOf("Allies").queue.size(), 2u);
  EXPECT_TRUE(Lend("Allies"));
}

}  // namespace
}  // namespace sky
