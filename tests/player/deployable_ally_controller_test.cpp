// The ally group on the shipped templates: the launch inside Shoot, the frame-driven flight and
// its landing, what gates do to the head-count and the variant (the cap included), the platform
// clearing under a flying group, the landed allies and their counter, a real flight through real
// gates, and a group that finds the player, the pools or a recipe missing.
#include "player/deployable_ally_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "combat/standing_ally_poolable.h"
#include "core/logger.h"
#include "core/pooling_manager.h"
#include "engine/data/assets.h"
#include "engine/physics/collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/trace.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "level/gate_controller.h"
#include "level/platform_controller.h"
#include "player/ally_counter_poolable.h"
#include "player/count_pop_poolable.h"
#include "player/flying_ally_poolable.h"
#include "player/group_count_poolable.h"
#include "player/player_controller.h"
#include "support/data_test_types.h"
#include "support/step_until.h"
#include "support/trace_file.h"

namespace sky::test {
namespace {

using Function = GateController::Function;

// The game's layers and the shipped group, figure, ally, counter and gate templates, with pools
// that start small so each test builds only what it uses.
void WriteGroupData(const TempDataDir& dir) {
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("layers.json", ReadSourceFile("data/layers.json"));
  for (const char* name : {"DeployableAlly", "FlyingAlly", "Ally", "AllyCounter", "GroupCount",
                           "CountPop", "Gate", "HitEffect"})
    dir.Write(std::string("templates/") + name + ".json",
              ReadSourceFile(std::string("data/templates/") + name + ".json"));
  dir.Write("assets/PoolRecipe/FlyingAlly.json",
            R"({"startingPoolSize": 4, "poolType": "Dynamic", "poolablePrefab": "FlyingAlly"})");
  dir.Write("assets/PoolRecipe/StandingAlly.json",
            R"({"startingPoolSize": 4, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
  dir.Write("assets/PoolRecipe/AllyCounter.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "AllyCounter"})");
  dir.Write("assets/PoolRecipe/GroupCount.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "GroupCount"})");
  dir.Write("assets/PoolRecipe/CountPop.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "CountPop"})");
  dir.Write("assets/PoolRecipe/HitEffect.json",
            R"({"startingPoolSize": 1, "poolType": "Dynamic", "poolablePrefab": "HitEffect"})");
  dir.Write("scenes/S.json", R"({"objects": [
    {"name": "Pools", "components": [{"type": "PoolingManager",
      "poolRecipes": ["FlyingAlly", "StandingAlly", "AllyCounter", "GroupCount", "CountPop",
                      "HitEffect"]}]},
    {"name": "ReloadPoint", "position": [0, 10, -20], "rotation": [0, 30, 0],
     "scale": [0.8, 0.8, 0.8]},
    {"template": "Gate", "name": "GateA", "position": [50, 0, 0]},
    {"template": "Gate", "name": "GateB", "position": [-50, 0, 0]}
  ]})");
}

std::vector<nlohmann::json> TraceLines(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (nlohmann::json& j : testing_support::ReadTraceFile(path))
    if (j.is_object() && j.value("kind", "") == kind) out.push_back(std::move(j));
  return out;
}

class GroupTest : public testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    Logger::SetWatcher([this](std::string_view text, Logger::LogLevel level, const SceneObject*) {
      if (level == Logger::LogLevel::Warning) warnings.emplace_back(text);
    });
    WriteGroupData(data);
    ASSERT_TRUE(EnterFirstScene(world, data.Path(), assets));
    tracePath = (data.Path() / "trace.jsonl").string();
    std::string error;
    trace = Trace::Open(tracePath, error);
    ASSERT_TRUE(trace) << error;
    world.SetTrace(trace.get());
    world.Random().Seed(11);
    // The player and its platform stand still: only the calls the group makes are wanted.
    SceneObject& playerObject = world.Scene().CreateObject("Player");
    playerObject.SetActive(false);
    player = &playerObject.AddComponent<PlayerController>();
    PlayerController::instance = player;
    SceneObject& platformObject = world.Scene().CreateObject("Platform");
    platformObject.SetActive(false);
    platform = &platformObject.AddComponent<PlatformController>();
    player->activePlatform = platform;
    pools = PoolingManager::instance.Get();
    ASSERT_TRUE(pools);
  }
  void TearDown() override {
    world.SetTrace(nullptr);
    PlayerController::instance.Reset();
    Logger::SetWatcher({});
  }

  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }

  // A group loaded at the reload point, as the player controller clones it.
  DeployableAllyController& Load() {
    SceneObject* prototype = assets->FindTemplate("DeployableAlly").Prototype();
    EXPECT_TRUE(prototype);
    SceneObject& group = world.Instantiate(*prototype, world.Scene().Find("ReloadPoint"));
    group.SetLocalPosition(Vec3(0));
    return *group.GetComponent<DeployableAllyController>();
  }
  DeployableAllyController& Fire(Vec3 to = Vec3(0), float height = 0) {
    DeployableAllyController& group = Load();
    group.Shoot(world.Scene().Find("ReloadPoint")->Position(), to, height);
    return group;
  }

  GateController& Gate(const char* name, Function function, int32_t value, float size = 3) {
    auto* gate = world.Scene().Find(name)->GetComponent<GateController>();
    gate->Init({GateController::GateLayer::First, function, value, 1}, {size, size, size});
    return *gate;
  }
  // The gate's trigger entering the group, as the physics step reports it.
  static void Cross(DeployableAllyController& group, GateController& gate) {
    group.OnTriggerEnter(*gate.cradle->GetComponent<Collider>());
  }

  std::vector<SceneObject*> Figures(const DeployableAllyController& group) const {
    std::vector<SceneObject*> out;
    for (const Ref<StandardPoolable>& ally : group.flyingAllyList)
      out.push_back(ally ? &ally->Object() : nullptr);
    return out;
  }
  Pool& PoolOf(const char* recipe) const { return *pools->FindPool(pools->FindRecipe(recipe)); }
  static int ShownVariant(const std::vector<Ref<SceneObject>>& variants) {
    int shown = -1;
    for (size_t i = 0; i < variants.size(); ++i)
      if (variants[i] && variants[i]->ActiveSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }

  TempDataDir data;
  std::string tracePath;
  std::unique_ptr<Trace> trace;  // outlives the world that writes to it
  World world;
  std::unique_ptr<Assets> assets;
  PlayerController* player = nullptr;
  PlatformController* platform = nullptr;
  PoolingManager* pools = nullptr;
  std::vector<std::string> warnings;
};

TEST_F(GroupTest, TheCannonFigureGrowsInAndShootLaunchesWithinTheCall) {
  DeployableAllyController& group = Load();
  Ref<SceneObject> cannonAlly = group.cannonAlly;
  ASSERT_TRUE(cannonAlly);
  EXPECT_EQ(cannonAlly->LocalScale(), Vec3(0));
  EXPECT_TRUE(group.tween.IsActive());
  Step();
  const float grown = cannonAlly->LocalScale().x;
  EXPECT_GT(grown, 0);
  EXPECT_LT(grown, 1);

  const Vec3 forwardAtLaunch = group.Object().Forward();
  group.Shoot(group.Object().Position(), Vec3(0), 0);
  // All of the first step, before any frame runs.
  EXPECT_EQ(group.Object().Parent(), nullptr);
  EXPECT_NEAR(group.Object().LossyScale().x, 1, 1e-5f);
  EXPECT_FALSE(group.tween.IsActive());
  EXPECT_NEAR(cannonAlly->LocalScale().x, grown, 1e-6f) << "killed without completing";
  EXPECT_TRUE(cannonAlly->IsDestroying());
  ASSERT_EQ(group.HeadCount(), 1);
  EXPECT_EQ(Figures(group)[0]->Parent(), group.Object().Child(0));
  EXPECT_EQ(group.cradle.Get(), group.Object().Child(0));
  EXPECT_EQ(group.cradle->LocalScale(), Vec3(1.5f));
  EXPECT_EQ(Figures(group)[0]->LocalPosition(), Vec3(0));
  EXPECT_EQ(player->currentAlly, 1);
  EXPECT_TRUE(group.flyRoutine);
  EXPECT_EQ(group.targetPlatform.Get(), platform);
  EXPECT_EQ(platform->PlatformClearedEvent.SubscriberCount(), 1u);
  // The launch heading was the reload point's yaw; the nose has only begun to turn down.
  EXPECT_GT(glm::dot(group.Object().Forward(), forwardAtLaunch), 0.99f);
  Step();
  EXPECT_FALSE(cannonAlly);
}

TEST_F(GroupTest, TheFlightEndsOnTheAimPointNoseDownAndLandsOnTheFollowingFrame) {
  DeployableAllyController& group = Load();
  group.travelTime = 1;
  group.curve = Curve{};
  Step(1, 0.25f);  // Shoot runs inside a frame of that length
  const Vec3 start = group.Object().Position();
  const Vec3 end(4, 0, 2);
  const Vec3 heading =
      glm::normalize(Vec3(group.Object().Forward().x, 0, group.Object().Forward().z));
  // Quarter-second frames add up exactly: the first move is in the call, three more follow.
  Ref<SceneObject> groupObject = &group.Object();
  group.Shoot(start, end, 0);
  EXPECT_NEAR(glm::distance(groupObject->Position(), start + (end - start) * 0.25f), 0, 1e-4f);
  Step(3, 0.25f);
  ASSERT_TRUE(groupObject);
  EXPECT_FALSE(groupObject->IsDestroying());
  EXPECT_NEAR(glm::distance(groupObject->Position(), end), 0, 1e-4f);
  EXPECT_NEAR(glm::dot(groupObject->Forward(), Vec3(0, -1, 0)), 1, 1e-4f);
  EXPECT_NEAR(glm::dot(groupObject->Up(), heading), 1, 1e-4f);
  EXPECT_TRUE(TraceLines(tracePath, "landing").empty());
  EXPECT_EQ(PoolOf("StandingAlly").actives.size(), 0u);

  Step(1, 0.25f);
  EXPECT_FALSE(groupObject);
  EXPECT_EQ(PoolOf("StandingAlly").actives.size(), 1u);
  EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), 0u);
  EXPECT_EQ(player->currentAlly, 1) << "the standing ally it became counts itself";
  const auto landings = TraceLines(tracePath, "landing");
  ASSERT_EQ(landings.size(), 1u);
  EXPECT_EQ(landings[0]["allies"], 1);
  EXPECT_EQ(landings[0]["variant"], 0);
  EXPECT_EQ(landings[0]["landed"], true);
}

TEST_F(GroupTest, GatesThatKeepTheHeadCountChangeNoFigureButStillSwitchTheGroupsVariant) {
  struct Case {
    Function function;
    int32_t value;
    int32_t variant;  // the group's after the gate
  };
  const Case cases[] = {
      {Function::Mutant3, 0, 3},
      {Function::Add, 0, 0},
      {Function::Multiply, 1, 0},
      {Function::Divide, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.function));
    DeployableAllyController& group = Fire();
    Cross(group, Gate("GateA", Function::Add, 3));
    const std::vector<SceneObject*> before = Figures(group);
    std::vector<Vec3> places;
    for (SceneObject* f : before) places.push_back(f->LocalPosition());
    // Someone left every variant object on; the gate's ChangeMesh sets them right again.
    for (const Ref<SceneObject>& v : group.mutantList) v->SetActive(true);

    Cross(group, Gate("GateB", c.function, c.value));
    EXPECT_EQ(Figures(group), before);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->LocalPosition(), places[i]);
    EXPECT_EQ(group.meshIndex, c.variant);
    EXPECT_EQ(ShownVariant(group.mutantList), c.variant);
    // The figures already flying keep the variant they were given.
    for (SceneObject* f : before)
      EXPECT_EQ(ShownVariant(f->GetComponent<FlyingAllyPoolable>()->mutantList), 0);
    group.CleanUp();
    Step();
  }
}

TEST_F(GroupTest, CutsTakeTheOldestFiguresFirstAndAddedOnesTakeTheVariantForAll) {
  DeployableAllyController& group = Fire();
  Cross(group, Gate("GateA", Function::Add, 4));
  const std::vector<SceneObject*> five = Figures(group);
  ASSERT_EQ(five.size(), 5u);
  // The formation: the first at the centre, the rest within 0.75 of it in the cradle's plane.
  EXPECT_EQ(five[0]->LocalPosition(), Vec3(0));
  for (size_t i = 1; i < five.size(); ++i) {
    EXPECT_LE(glm::length(five[i]->LocalPosition()), 0.75f + 1e-5f);
    EXPECT_EQ(five[i]->LocalPosition().z, 0);
  }

  Cross(group, Gate("GateB", Function::Subtract, 2));
  EXPECT_EQ(Figures(group), (std::vector<SceneObject*>{five[2], five[3], five[4]}));
  EXPECT_TRUE(five[0]->GetComponent<StandardPoolable>()->insidePool);
  EXPECT_TRUE(five[1]->GetComponent<StandardPoolable>()->insidePool);
  EXPECT_EQ(five[2]->LocalPosition(), Vec3(0)) << "the new oldest is the centre";

  Cross(group, Gate("GateA", Function::Mutant4, 0));
  Cross(group, Gate("GateB", Function::Add, 1));
  ASSERT_EQ(group.HeadCount(), 4);
  EXPECT_EQ(Figures(group).back()->Parent(), group.Object().Child(4));
  for (SceneObject* f : Figures(group))
    EXPECT_EQ(ShownVariant(f->GetComponent<FlyingAllyPoolable>()->mutantList), 4);
}

// A group that lands gives its flying figures back hidden: none is drawn from that frame on, each
// is switched off as it settles in its pool, and a figure lent again shows its variant drawn.
TEST_F(GroupTest, ALandedGroupsFiguresVanishAtOnceAndAreDrawnWhenLentAgain) {
  auto drawn = [](const SceneObject& figure) {
    std::vector<SkinnedMeshRenderer*> skins;
    figure.GetComponentsInChildren(skins);
    int n = 0;
    for (const SkinnedMeshRenderer* skin : skins) n += skin->Enabled() ? 1 : 0;
    return n;
  };
  DeployableAllyController& group = Fire(Vec3(2, 0, 0));
  Cross(group, Gate("GateA", Function::Add, 3));
  std::vector<Ref<SceneObject>> figures;
  for (SceneObject* f : Figures(group)) {
    ASSERT_EQ(drawn(*f), 1) << "its one shown variant";
    figures.emplace_back(f);
  }
  ASSERT_EQ(figures.size(), 4u);
  Ref<SceneObject> groupObject = &group.Object();
  for (int i = 0; i < 600 && groupObject; ++i) Step();
  ASSERT_FALSE(groupObject) << "the group landed";
  ASSERT_EQ(TraceLines(tracePath, "landing").size(), 1u);
  for (const Ref<SceneObject>& f : figures) {
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->GetComponent<StandardPoolable>()->insidePool);
    EXPECT_EQ(drawn(*f), 0) << "not drawn once back";
  }

  Pool& pool = PoolOf("FlyingAlly");
  for (int i = 0; i < 600 && !pool.unsettled.empty(); ++i) Step();
  ASSERT_TRUE(pool.unsettled.empty());
  for (const Ref<SceneObject>& f : figures) EXPECT_FALSE(f->ActiveSelf());
  DeployableAllyController& next = Fire();
  Cross(next, Gate("GateA", Function::Add, 3));
  for (SceneObject* f : Figures(next)) EXPECT_EQ(drawn(*f), 1) << f->Path();
}

// A group in flight switches on, hidden, the standing figures its landing will be lent, so that
// the landing frame only shows and places them: those are the ones that land (in the variant the
// gates left, whenever it changed), and a group that ends in the air gives them back.
TEST_F(GroupTest, FiguresPreparedInFlightAreTheOnesThatLandAndAGroupEndingInTheAirGivesThemBack) {
  Pool& pool = PoolOf("StandingAlly");
  // Seen or found: a drawn skin, or a collider enemies find, switched on in the world.
  auto seen = [](const SceneObject& figure) {
    std::vector<SkinnedMeshRenderer*> skins;
    figure.GetComponentsInChildren(skins);
    std::vector<Collider*> colliders;
    figure.GetComponentsInChildren(colliders);
    int n = 0;
    for (const SkinnedMeshRenderer* skin : skins)
      n += skin->Enabled() && skin->Object().ActiveInHierarchy() ? 1 : 0;
    for (const Collider* collider : colliders)
      n += collider->Enabled() && collider->Object().ActiveInHierarchy() ? 1 : 0;
    return n;
  };
  auto prepared = [&pool] {
    std::vector<StandardPoolable*> out;
    for (const Ref<StandardPoolable>& p : pool.queue)
      if (p && p->Prepared()) out.push_back(p.Get());
    return out;
  };
  struct Case {
    const char* name;
    Function lookGate;  // met once the figures are prepared
    bool clearedInTheAir;
  };
  for (const Case& c : {Case{"lands", Function::Add, false},
                        Case{"lands in a new variant", Function::Mutant2, false},
                        Case{"cleared in the air", Function::Add, true}}) {
    SCOPED_TRACE(c.name);
    const size_t landingsBefore = TraceLines(tracePath, "landing").size();
    const size_t figuresBefore = pool.queue.size() + pool.actives.size();
    DeployableAllyController& group = Fire(Vec3(1.5f, 1, 0));
    Ref<SceneObject> groupObject = &group.Object();
    Cross(group, Gate("GateA", Function::Add, 5));
    // As many as the pool holds waiting (it grows only when lent from empty).
    const size_t wanted = std::min<size_t>(6, pool.queue.size());
    ASSERT_TRUE(testing_support::StepUntil(
        [&] { Step(); }, [&] { return prepared().size() == wanted || !groupObject; }));
    ASSERT_TRUE(groupObject) << "prepared well before the landing";
    const std::vector<StandardPoolable*> ready = prepared();
    for (size_t i = 0; i < ready.size(); ++i) {
      EXPECT_EQ(pool.queue[i].Get(), ready[i]) << "the next to be lent";
      EXPECT_TRUE(ready[i]->insidePool);
      EXPECT_TRUE(ready[i]->Object().ActiveSelf());
      EXPECT_EQ(seen(ready[i]->Object()), 0) << "neither drawn nor found while prepared";
    }
    // A gate met afterwards: the new variant is what lands.
    Cross(group, Gate("GateB", c.lookGate, 0));
    const int variant = group.meshIndex;
    if (c.clearedInTheAir) platform->PlatformClearedEvent.Raise();
    ASSERT_TRUE(testing_support::StepUntil([&] { Step(); }, [&] { return !groupObject; }));
    EXPECT_TRUE(prepared().empty()) << "none left prepared";
    EXPECT_EQ(pool.Expected(), 0);

    if (c.clearedInTheAir) {
      EXPECT_EQ(TraceLines(tracePath, "landing").size(), landingsBefore);
      EXPECT_EQ(pool.actives.size(), 0u) << "none lent";
      ASSERT_TRUE(
          testing_support::StepUntil([&] { Step(); }, [&] { return pool.unsettled.empty(); }));
      for (const StandardPoolable* p : ready) {
        EXPECT_FALSE(p->Object().ActiveSelf()) << "switched off as it settled";
        EXPECT_TRUE(p->Enabled());
      }
    } else {
      Pool& counters = PoolOf("AllyCounter");
      ASSERT_EQ(counters.actives.size(), 1u);
      auto* counter = dynamic_cast<AllyCounterPoolable*>(counters.actives.front().Get());
      ASSERT_TRUE(counter);
      ASSERT_EQ(counter->currentAllies.size(), 6u);
      for (size_t i = 0; i < 6; ++i) {
        StandardPoolable* ally = counter->currentAllies[i].Get();
        if (i < ready.size()) {
          EXPECT_EQ(ally, ready[i]) << "the prepared figures land, in order";
        }
        EXPECT_FALSE(ally->insidePool);
        EXPECT_TRUE(ally->Enabled());
        EXPECT_EQ(seen(ally->Object()), 2) << "its skin and its collider";
        EXPECT_EQ(ShownVariant(ally->Object().GetComponent<StandingAllyPoolable>()->mutantList),
                  variant);
      }
      for (const Ref<StandardPoolable>& ally : std::vector(counter->currentAllies)) ally->Dispose();
    }
    EXPECT_EQ(pool.queue.size() + pool.actives.size(), std::max<size_t>(figuresBefore, 6))
        << "no figure lost or made beyond the group's";
  }
}

TEST_F(GroupTest, TheHeadCountStopsAtTheCapHoweverTheGatesMultiply) {
  struct Case {
    std::vector<std::pair<Function, int32_t>> gates;
    int32_t expected;
  };
  const Case cases[] = {
      {{{Function::Multiply, 10}, {Function::Multiply, 10}, {Function::Multiply, 10}}, 300},
      {{{Function::Multiply, INT_MAX}}, 300},
      {{{Function::Add, INT_MAX}, {Function::Subtract, 100}}, 200},
      {{{Function::Add, 298}, {Function::Add, 5}}, 300},
  };
  for (const Case& c : cases) {
    DeployableAllyController& group = Fire();
    for (const auto& [function, value] : c.gates) Cross(group, Gate("GateA", function, value));
    EXPECT_EQ(group.HeadCount(), c.expected);
    EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), static_cast<size_t>(c.expected));
    group.CleanUp();
    Step();
    EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), 0u);
  }
  // The head-count a player sees is the cap, also after the last gate of a chain.
  const auto gates = TraceLines(tracePath, "gate");
  ASSERT_FALSE(gates.empty());
  EXPECT_EQ(gates[1]["before"], 10);
  EXPECT_EQ(gates[1]["after"], 100);
  EXPECT_EQ(gates[2]["after"], 300);
  EXPECT_EQ(gates[2]["function"], "Multiply");
  EXPECT_EQ(gates[2]["value"], 10);
}

TEST_F(GroupTest, AGateCuttingToZeroEndsTheGroupAtOnceAndLandsNoOne) {
  DeployableAllyController& group = Fire();
  Ref<SceneObject> groupObject = &group.Object();
  Cross(group, Gate("GateA", Function::Add, 2));
  Cross(group, Gate("GateB", Function::Divide, 5));
  EXPECT_TRUE(groupObject->IsDestroying());
  EXPECT_EQ(group.HeadCount(), 0);
  EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), 0u);
  EXPECT_EQ(player->currentAlly, 0);
  EXPECT_EQ(platform->PlatformClearedEvent.SubscriberCount(), 0u);
  // A second gate met in the same step finds a group with nothing left to change.
  Cross(group, Gate("GateA", Function::Add, 5));
  EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), 0u);
  EXPECT_EQ(player->currentAlly, 0);
  EXPECT_TRUE(testing_support::StepUntil([&] { Step(); }, [&] { return !groupObject; }));
  EXPECT_EQ(PoolOf("StandingAlly").actives.size(), 0u);
  const auto landings = TraceLines(tracePath, "landing");
  ASSERT_EQ(landings.size(), 1u);
  EXPECT_EQ(landings[0]["allies"], 0);
  EXPECT_EQ(landings[0]["landed"], false);
}

TEST_F(GroupTest, AGroupWhosePlatformIsClearedOrLeftLandsNoOne) {
  // Cleared in the air: the group goes at once, without a landing, counted down once.
  DeployableAllyController& cleared = Fire();
  Ref<SceneObject> clearedObject = &cleared.Object();
  Cross(cleared, Gate("GateA", Function::Add, 3));
  Step(10);
  platform->PlatformClearedEvent.Raise();
  EXPECT_EQ(player->currentAlly, 0);
  EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), 0u);
  platform->PlatformClearedEvent.Raise();
  EXPECT_EQ(player->currentAlly, 0);
  EXPECT_TRUE(testing_support::StepUntil([&] { Step(); }, [&] { return !clearedObject; }));
  EXPECT_TRUE(TraceLines(tracePath, "landing").empty());

  // The helicopter moved on during the flight: the landing is reported, no one is placed.
  DeployableAllyController& late = Fire();
  SceneObject& next = world.Scene().CreateObject("Next");
  next.SetActive(false);
  player->activePlatform = &next.AddComponent<PlatformController>();
  EXPECT_TRUE(testing_support::StepUntil(
      [&] { Step(); }, [&] { return !TraceLines(tracePath, "landing").empty(); }));
  EXPECT_EQ(PoolOf("StandingAlly").actives.size(), 0u);
  EXPECT_EQ(PoolOf("AllyCounter").actives.size(), 0u);
  EXPECT_EQ(player->currentAlly, 0);
  const auto landings = TraceLines(tracePath, "landing");
  ASSERT_EQ(landings.size(), 1u);
  EXPECT_EQ(landings[0]["landed"], false);
  (void)late;
}

TEST_F(GroupTest, LandedAlliesStandAroundEachFigureInTheGroupsFinalVariantUnderOneCounter) {
  DeployableAllyController& group = Load();
  group.travelTime = 0.5f;
  Step(1, 0.125f);
  // Well inside the platform's top, so no figure needs holding on it.
  group.Shoot(group.Object().Position(), Vec3(1.5f, 1, 0), 0);
  Cross(group, Gate("GateA", Function::Add, 5));
  Cross(group, Gate("GateB", Function::Mutant2, 0));
  // Eighth-second frames end the flight exactly on the third; the fourth lands.
  Step(3, 0.125f);
  ASSERT_FALSE(group.Object().IsDestroying());
  std::vector<Vec3> flying;
  for (SceneObject* f : Figures(group)) flying.push_back(f->Position());
  ASSERT_EQ(flying.size(), 6u);
  Step(1, 0.125f);

  Pool& counters = PoolOf("AllyCounter");
  ASSERT_EQ(counters.actives.size(), 1u);
  auto* counter = dynamic_cast<AllyCounterPoolable*>(counters.actives.front().Get());
  ASSERT_TRUE(counter);
  ASSERT_EQ(counter->currentAllies.size(), flying.size());
  EXPECT_EQ(counter->text->text, "6");
  for (size_t i = 0; i < flying.size(); ++i) {
    const SceneObject& ally = counter->currentAllies[i]->Object();
    const Vec3 offset = ally.Position() - flying[i];
    EXPECT_LE(std::abs(offset.x), 1.25f);
    EXPECT_LE(std::abs(offset.z), 1.25f);
    EXPECT_NEAR(ally.Position().y, platform->Object().Position().y, 1e-4f) << "on the top";
    EXPECT_EQ(ShownVariant(ally.GetComponent<StandingAllyPoolable>()->mutantList), 2);
  }
  // The scatter is drawn anew for each ally, not one offset for all.
  EXPECT_NE(counter->currentAllies[0]->Object().Position() - flying[0],
            counter->currentAllies[1]->Object().Position() - flying[1]);

  // The counter counts down as allies leave play and goes with the last one.
  std::vector<Ref<StandardPoolable>> landed = counter->currentAllies;
  landed[0]->Dispose();
  EXPECT_EQ(counter->text->text, "5");
  for (const Ref<StandardPoolable>& ally : landed) ally->Dispose();
  EXPECT_TRUE(counter->insidePool);
  EXPECT_TRUE(counter->currentAllies.empty());
}

// Wherever in the aim ring a shot comes down, and even beyond it, every figure of the group
// stands on the platform's top at its height: none over the void past the rim, none lost.
TEST_F(GroupTest, LandedAlliesStandOnThePlatformsTopWhereverTheShotComesDown) {
  const nlohmann::json shipped =
      nlohmann::json::parse(ReadSourceFile("data/templates/Platform.json"));
  const float standing = shipped["components"][0]["standingRadius"].get<float>();
  const nlohmann::json helicopter =
      nlohmann::json::parse(ReadSourceFile("data/templates/Helicopter.json"));
  float outer = 0;
  for (const nlohmann::json& c : helicopter["components"])
    if (c.value("type", "") == "AimLine") outer = c["outerRadius"].get<float>();
  ASSERT_GT(outer, 0);
  platform->standingRadius = standing;
  const Vec3 centre(-8, 1.5f, 6);
  platform->Object().SetPosition(centre);

  struct Case {
    uint64_t seed;
    float radius;  // of the aim point, from the centre
    float degrees;
  };
  const Case cases[] = {
      {1, 0, 0},         {2, 1.5f, 90},   {3, outer, 0},        {4, outer, 135},
      {5, outer, 250},   {6, outer, 300}, {7, 5.5f, 45},        {8, 5.5f, 200},
      {9, standing, 10}, {10, 8, 170},    {11, outer + 1, 330}, {12, 2 * standing + 3, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", aim " + std::to_string(c.radius) + " m at " +
                 std::to_string(c.degrees) + " degrees");
    world.Random().Seed(c.seed);
    const float a = glm::radians(c.degrees);
    const Vec3 aim = centre + c.radius * Vec3(std::sin(a), 0, std::cos(a));
    DeployableAllyController& group = Load();
    group.travelTime = 0.25f;
    Step();
    group.Shoot(group.Object().Position(), aim, 2);
    Cross(group, Gate("GateA", Function::Add, 39));
    const Ref<SceneObject> flying = &group.Object();
    for (int frame = 0; flying && frame < 600; ++frame) Step();
    ASSERT_FALSE(flying) << "the group never came down";

    Pool& allies = PoolOf("StandingAlly");
    ASSERT_EQ(allies.actives.size(), 40u) << "every figure lands";
    for (const Ref<StandardPoolable>& ally : allies.actives) {
      const Vec3 at = ally->Object().Position();
      EXPECT_LE(glm::length(Vec2(at.x - centre.x, at.z - centre.z)), standing + 1e-4f);
      EXPECT_NEAR(at.y, centre.y, 1e-4f);
    }
    while (!allies.actives.empty()) allies.actives.front()->Dispose();
  }
}

// The number over a flying group: none in the cannon, lent from its pool at launch, following
// every gate that changes the head-count with a pop of the change in the gate's own colour, and
// back in its pool when the group ends; a pop outlives a group cut to zero and goes back to its
// pool on its own.
TEST_F(GroupTest, TheFlyingCountFollowsTheGatesAndPopsEachChangeInItsGatesColour) {
  DeployableAllyController& group = Load();
  Step();
  Pool& counts = PoolOf("GroupCount");
  EXPECT_FALSE(group.countLabel);
  EXPECT_TRUE(counts.actives.empty()) << "no number while loaded";
  group.Shoot(group.Object().Position(), Vec3(0), 0);
  GroupCountPoolable* label = group.countLabel.Get();
  ASSERT_TRUE(label && label->text);
  EXPECT_EQ(counts.actives.size(), 1u);
  EXPECT_EQ(label->group.Get(), &group.Object());
  EXPECT_EQ(label->text->text, "1");
  Step();
  EXPECT_GT(label->Object().Position().y, group.Object().Position().y) << "over the group";

  Pool& pops = PoolOf("CountPop");
  auto lastPop = [&]() -> CountPopPoolable* {
    return pops.actives.empty() ? nullptr
                                : dynamic_cast<CountPopPoolable*>(pops.actives.back().Get());
  };
  struct Case {
    Function function;
    int32_t value;
    const char* count;  // the label after the gate
    const char* pop;    // the newest pop's text, or null for no new pop
    bool helps;
  } const cases[] = {
      {Function::Add, 5, "6", "+5", true},          {Function::Multiply, 2, "12", "+6", true},
      {Function::Mutant3, 0, "12", nullptr, true},  {Function::Divide, 4, "3", "-9", false},
      {Function::Subtract, 0, "3", nullptr, false},
  };
  size_t popsBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    popsBefore = pops.actives.size();
    Cross(group, Gate("GateA", c.function, c.value));
    EXPECT_EQ(label->text->text, c.count);
    EXPECT_EQ(label->shown, group.HeadCount());
    if (!c.pop) {
      EXPECT_EQ(pops.actives.size(), popsBefore) << "an unchanged count pops nothing";
      continue;
    }
    ASSERT_EQ(pops.actives.size(), popsBefore + 1);
    const CountPopPoolable* pop = lastPop();
    ASSERT_TRUE(pop && pop->text);
    EXPECT_EQ(pop->text->text, c.pop);
    const Color want = c.helps ? label->helpColor : label->hurtColor;
    EXPECT_EQ(pop->text->color.r, want.r);
    EXPECT_EQ(pop->text->color.g, want.g);
    EXPECT_EQ(pop->text->color.b, want.b);
    EXPECT_EQ(pop->follow.Get(), &label->Object());
  }

  // Cut to zero: the group goes, its last pop is still there to read, then goes back by itself.
  Ref<SceneObject> flying = &group.Object();
  Cross(group, Gate("GateA", Function::Subtract, 10));
  CountPopPoolable* last = lastPop();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text->text, "-3");
  EXPECT_TRUE(label->insidePool) << "the count goes back with its group";
  Step();
  EXPECT_FALSE(flying);
  EXPECT_FALSE(last->insidePool);
  for (int frame = 0; frame < 600 && !pops.actives.empty(); ++frame) Step();
  EXPECT_TRUE(pops.actives.empty()) << "every pop goes back to its pool";
}

// Groups landing one after another on the platform in play share its one counter, which counts
// them all and hovers over all of them; a group landing on another platform gets its own.
TEST_F(GroupTest, GroupsLandingOnOnePlatformShareOneCounterThatFollowsThemAll) {
  auto landAt = [&](Vec3 at, int32_t add) {
    DeployableAllyController& group = Load();
    group.travelTime = 0.25f;
    Step();
    Ref<SceneObject> flying = &group.Object();
    group.Shoot(group.Object().Position(), at, 0);
    if (add > 0) Cross(group, Gate("GateA", Function::Add, add));
    for (int frame = 0; frame < 600 && flying; ++frame) Step();
    EXPECT_FALSE(flying) << "the group never landed";
  };
  Pool& counters = PoolOf("AllyCounter");
  auto counterOf = [&](const PlatformController* where) {
    return AllyCounterPoolable::LentFor(&counters, where);
  };
  landAt({6, 1, 0}, 2);
  landAt({-6, 1, 0}, 0);
  landAt({0, 1, 6}, 1);
  ASSERT_EQ(counters.actives.size(), 1u) << "one counter, not one per landing";
  AllyCounterPoolable* counter = counterOf(platform);
  ASSERT_TRUE(counter);
  ASSERT_EQ(counter->currentAllies.size(), 6u);
  EXPECT_EQ(counter->text->text, "6");

  // It eases after the middle of every ally on the platform, wherever they stand (held still
  // here, as on the boss platform, so that the middle is where they were put).
  StandingAllyPoolable::alliesCanMove = false;
  std::vector<Ref<StandardPoolable>> standing = counter->currentAllies;
  for (size_t i = 0; i < standing.size(); ++i)
    standing[i]->Object().SetPosition({10.0f + static_cast<float>(i), 0, -4});
  Step(120);
  Vec3 middle(0);
  for (const Ref<StandardPoolable>& ally : standing)
    middle += ally->Object().Position() / static_cast<float>(standing.size());
  EXPECT_GT(middle.x, 5) << "the allies stand where they were moved";
  const Vec3 hover = counter->Object().Position();
  EXPECT_NEAR(hover.x, middle.x, 0.05f);
  EXPECT_NEAR(hover.z, middle.z, 0.05f);
  EXPECT_GT(hover.y, middle.y) << "above the allies";
  StandingAllyPoolable::alliesCanMove = true;

  // The allies of the first group fall: the count is of those left, from any group.
  for (size_t i = 0; i < 3; ++i) standing[i]->Dispose();
  EXPECT_EQ(counter->text->text, "3");

  // The helicopter moves on: a landing on the next platform is counted there, apart.
  SceneObject& nextObject = world.Scene().CreateObject("Next");
  nextObject.SetActive(false);
  PlatformController* next = &nextObject.AddComponent<PlatformController>();
  player->activePlatform = next;
  landAt({20, 1, 20}, 0);
  EXPECT_EQ(counters.actives.size(), 2u);
  ASSERT_TRUE(counterOf(next));
  EXPECT_NE(counterOf(next), counter);
  EXPECT_EQ(counterOf(next)->text->text, "1");
  EXPECT_EQ(counter->text->text, "3");

  // The last ally of a platform takes its counter back to the pool; the next landing there
  // starts a fresh one.
  for (size_t i = 3; i < standing.size(); ++i) standing[i]->Dispose();
  EXPECT_TRUE(counter->insidePool);
  EXPECT_FALSE(counter->platform);
  player->activePlatform = platform;
  landAt({0, 1, 0}, 0);
  ASSERT_TRUE(counterOf(platform));
  EXPECT_EQ(counterOf(platform)->text->text, "1");
}

TEST_F(GroupTest, ARealFlightThroughRealGatesMeetsEachGateOnce) {
  // From a smooth frame rate to a stuttering one: no gate is skipped between two frames, and
  // none is met twice while the figures are redrawn inside it.
  for (const float dt : {1.0f / 120, 1.0f / 60, 1.0f / 20, 1.0f / 10}) {
    SCOPED_TRACE(dt);
    const size_t gatesBefore = TraceLines(tracePath, "gate").size();
    const size_t landingsBefore = TraceLines(tracePath, "landing").size();
    DeployableAllyController& group = Load();
    const Vec3 start = group.Object().Position();
    const Vec3 end(0, 0, 0);
    const Vec3 dir = glm::normalize(end - start);
    // Two gates standing across the straight shot, a third of the way and two thirds down it.
    GateController& first = Gate("GateA", Function::Add, 2);
    GateController& second = Gate("GateB", Function::Multiply, 3);
    first.Object().SetPositionAndRotation(start + (end - start) * 0.33f, LookRotation(dir));
    second.Object().SetPositionAndRotation(start + (end - start) * 0.66f, LookRotation(dir));
    Step(1, dt);
    Ref<SceneObject> groupObject = &group.Object();
    group.Shoot(start, end, 0);
    for (int frame = 0; frame < 1000 && groupObject; ++frame) Step(1, dt);
    EXPECT_FALSE(groupObject);

    const auto gates = TraceLines(tracePath, "gate");
    ASSERT_EQ(gates.size(), gatesBefore + 2);
    EXPECT_EQ(gates[gatesBefore]["function"], "Add");
    EXPECT_EQ(gates[gatesBefore]["before"], 1);
    EXPECT_EQ(gates[gatesBefore]["after"], 3);
    EXPECT_EQ(gates[gatesBefore + 1]["function"], "Multiply");
    EXPECT_EQ(gates[gatesBefore + 1]["after"], 9);
    const auto landings = TraceLines(tracePath, "landing");
    ASSERT_EQ(landings.size(), landingsBefore + 1);
    EXPECT_EQ(landings.back()["allies"], 9);
    PoolOf("StandingAlly").ReclaimAll();
    PoolOf("AllyCounter").ReclaimAll();
  }
}

TEST_F(GroupTest, WhatAGroupCannotFindIsLoggedOnceAndTheRestStillHappens) {
  struct Case {
    const char* missing;
    const char* warning;  // part of the one warning
    size_t standing;      // allies landed from the group of five
  };
  const Case cases[] = {
      {"player", "no PlayerController", 5},
      {"pools", "no PoolingManager", 0},
      {"flyingAllyRecipe", "no flying ally", 0},
      {"standingAllyRecipe", "no standing ally", 0},
      {"allyCounterRecipe", "no AllyCounterPoolable", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const std::string which = c.missing;
    DeployableAllyController& group = Load();
    if (which == "player") PlayerController::instance.Reset();
    if (which == "flyingAllyRecipe") group.flyingAllyRecipe = {};
    if (which == "standingAllyRecipe") group.standingAllyRecipe = {};
    if (which == "allyCounterRecipe") group.allyCounterRecipe = {};
    PoolingManager* manager = PoolingManager::instance.Get();
    if (which == "pools") PoolingManager::instance.Reset();
    warnings.clear();
    Ref<SceneObject> groupObject = &group.Object();
    group.Shoot(group.Object().Position(), Vec3(0), 0);
    Cross(group, Gate("GateA", Function::Add, 2));
    Cross(group, Gate("GateB", Function::Add, 2));
    for (int frame = 0; frame < 200 && groupObject; ++frame) Step();
    EXPECT_FALSE(groupObject);
    size_t matching = 0;
    for (const std::string& w : warnings) matching += w.find(c.warning) != std::string::npos;
    EXPECT_EQ(matching, 1u);
    EXPECT_EQ(PoolOf("StandingAlly").actives.size(), c.standing);
    EXPECT_EQ(PoolOf("FlyingAlly").actives.size(), 0u);
    PoolingManager::instance = manager;
    PlayerController::instance = player;
    PoolOf("StandingAlly").ReclaimAll();
    PoolOf("AllyCounter").ReclaimAll();
    EXPECT_EQ(player->currentAlly, 0);
  }
}

}  // namespace
}  // namespace sky::test
