// A platform furnishing itself from its phase: the rings of gates, the spikes in the aim ring,
// the ground of the theme, the boss platform's running enemies, and what it does when the data
// around it is missing.
#include "level/platform_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "combat/defender.h"
#include "engine/anim/animator.h"
#include "engine/ui/world_text.h"
#include "engine/world.h"
#include "level/enemy_controller.h"
#include "level/enemy_count_controller.h"
#include "level/gate_controller.h"
#include "level_test_world.h"
#include "player/aim_line.h"

namespace sky::test {
namespace {

// Makes platforms from the fixture's template, calls one of the two set-up methods directly and
// reads back what stands under the platform's containers. LevelTest seeds the random source before
// each test, and tests that compare or sample layouts seed it again just before making a platform.
// Regular furnishing can be read right after the call, while the boss enemies' drop and the
// removal of objects need frames. Positions are world positions measured from kAt, whose parts are
// all non-zero, so a result measured from the world origin fails.
constexpr Vec3 kAt{20, 1, 30};  // away from the fixture's own platforms

float Degrees(float radians) {
  return radians * 180.0f / 3.14159265f;
}

// The signed difference a - b folded into [-180, 180).
float AngleBetween(float a, float b) {
  // fmod keeps the sign of its first argument, hence the added 360 and the second fmod. For a =
  // 350, b = 0 the steps give 530, 170, 530, 170 and finally -10. For a = -170, b = 180 they give
  // -170, -170, 190, 190 and finally 10.
  return std::fmod(std::fmod(a - b + 180.0f, 360.0f) + 360.0f, 360.0f) - 180.0f;
}

// This overload hides sky::Finite inside the namespace, which is why the position check further
// down spells out the qualified name.
bool Finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

using PlatformSetUpTest = LevelTest;

// The limit is 90 / n degrees, a quarter of the slot width. With four gates the slots are 90
// degrees apart and each gate strays at most 22.5, so neighbours keep at least 45 degrees between
// them.
TEST_F(PlatformSetUpTest, RingSpreadsItsGatesByYawAtTheOffsetsDistanceAndTipsThemUp) {
  struct Case {
    int gates;
    float maxOffsetFromSlot;  // degrees either side of k * 360 / n
  };
  // Turning this offset about the up axis changes neither its height of 2.5 nor its horizontal
  // length of 8, so both can be checked for each gate whatever yaw was drawn.
  const Vec3 offset{0, 2.5f, 8};
  for (const Case c : {Case{1, 90}, Case{4, 22.5f}, Case{3, 30}}) {
    // The stray from the slot is random, so one seed could stay inside the limit by luck.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
      SCOPED_TRACE(testing::Message() << c.gates << " gates, seed " << seed);
      world.Random().Seed(seed);
      PlatformController& platform = NewPlatform(kAt);
      platform.firstLayerOffset = offset;
      LevelPhase phase;
      for (int i = 0; i < c.gates; ++i) phase.gates.push_back(Gate(0));
      platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);

      const std::vector<SceneObject*> gates = Children(platform.gateParent);
      ASSERT_EQ(static_cast<int>(gates.size()), c.gates);
      // Relies on the container holding the gates in the order they were made: child k is compared
      // with slot k.
      for (int k = 0; k < c.gates; ++k) {
        const Vec3 o = gates[k]->Position() - kAt;
        // With x first and z second, yaw 0 points along +z and grows towards +x.
        const float yaw = Degrees(std::atan2(o.x, o.z));
        EXPECT_LE(std::abs(AngleBetween(yaw, 360.0f / c.gates * k)), c.maxOffsetFromSlot + 1e-3f)
            << "gate " << k << " at yaw " << yaw;
        EXPECT_NEAR(std::hypot(o.x, o.z), 8.0f, 1e-3f);
        EXPECT_NEAR(o.y, 2.5f, 1e-4f);
        // Forward is tipped 75 degrees up from the outward horizontal.
        const Vec3 outward = Normalized(Vec3(o.x, 0, o.z));
        const Vec3 forward = gates[k]->Forward();
        // The expected direction is cos 75 * outward + sin 75 * up, about 0.259 and 0.966. For a
        // unit vector these two parts leave no room for a sideways one, so the two checks below
        // fix the direction completely.
        const float s75 = std::sin(glm::radians(75.0f)), c75 = std::cos(glm::radians(75.0f));
        EXPECT_NEAR(forward.y, s75, 1e-4f);
        EXPECT_NEAR(glm::dot(forward, outward), c75, 1e-4f);
        EXPECT_TRUE(gates[k]->IsDescendantOf(platform.Object()));
      }
    }
  }
}

// Only layers 0, 1 and 2 have a ring. The gates of layers 3, -1 and 7 are mixed in among the
// others, so dropping one must not end the walk or shift those that follow.
TEST_F(PlatformSetUpTest, GatesOfNoRingAreDroppedAndEachRingUsesItsOwnOffset) {
  PlatformController& platform = NewPlatform(kAt);
  platform.firstLayerOffset = {0, 1, 5};
  platform.secondLayerOffset = {0, 2, 9};
  platform.thirdLayerOffset = {0, 3, 13};
  LevelPhase phase;
  phase.gates = {Gate(3), Gate(2), Gate(-1), Gate(0), Gate(7), Gate(1)};
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);

  // Each ring has its own height, so the height tells which offset a gate used. A multiset keeps
  // duplicates, so a gate placed twice would show.
  std::multiset<float> heights;
  for (SceneObject* gate : Children(platform.gateParent))
    heights.insert(std::round(gate->Position().y - kAt.y));
  EXPECT_EQ(heights, (std::multiset<float>{1, 2, 3}));
}

// An offset with no horizontal part has no outward direction to face, and normalising a zero
// vector would give NaN. The gate then keeps the turn of its template, and both gates end at the
// same point.
TEST_F(PlatformSetUpTest, RingStraightAboveTheCentreKeepsTheTemplatesTurnThenTilts) {
  // Changed before the platform furnishes itself, because the gates take their starting turn from
  // this template.
  SceneObject& prototype = *level->platformPrefab.Prototype()
                                ->GetComponent<PlatformController>()
                                ->gatePrefab.Prototype();
  const Quat templateTurn = AngleAxis(30, kUp);
  prototype.SetLocalRotation(templateTurn);
  PlatformController& platform = NewPlatform(kAt);
  platform.firstLayerOffset = {0, 6, 0};
  LevelPhase phase;
  phase.gates = {Gate(0), Gate(0)};
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);

  const std::vector<SceneObject*> gates = Children(platform.gateParent);
  ASSERT_EQ(gates.size(), 2u);
  // The right-hand factor acts first, so the tilt is about the gate's own right axis and not the
  // world's. A negative angle about it raises the forward direction.
  const Quat expected = templateTurn * AngleAxis(-75, kRight);
  for (SceneObject* gate : gates) {
    EXPECT_TRUE(sky::Finite(gate->Position()));
    EXPECT_TRUE(Finite(gate->Rotation()));
    // q and -q describe the same rotation, so the sign of the dot product is ignored.
    EXPECT_NEAR(std::abs(glm::dot(gate->Rotation(), expected)), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(gate->Position(), kAt + Vec3(0, 6, 0)), 0.0f, 1e-4f);
  }
}

TEST_F(PlatformSetUpTest, SpikesLieInTheOuterPartOfTheAimRing) {
  // The limits checked below hold for these fixture radii only. If the fixture changes, these
  // asserts fail first and show why.
  ASSERT_NE(AimLine::instance.Get(), nullptr);
  ASSERT_EQ(AimLine::instance->innerRadius, 4);
  ASSERT_EQ(AimLine::instance->outerRadius, 10);
  PlatformController& platform = NewPlatform(kAt);
  LevelPhase phase;
  // Large enough that the nearest and farthest spikes come close to both edges, which the last two
  // checks need.
  phase.spikeCount = 200;
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);

  const std::vector<SceneObject*> spikes = Children(platform.spikeParent);
  ASSERT_EQ(spikes.size(), 200u);
  // Both start outside the range that a spike can have, so the first one replaces them.
  float nearest = 100, farthest = 0;
  for (SceneObject* spike : spikes) {
    const Vec3 o = spike->Position() - kAt;
    const float r = std::hypot(o.x, o.z);
    nearest = std::min(nearest, r);
    farthest = std::max(farthest, r);
    EXPECT_NEAR(o.y, 0, 1e-4f);
  }
  EXPECT_GE(nearest, 6 - 1e-3f);
  EXPECT_LE(farthest, 10 + 1e-3f);
  EXPECT_LT(nearest, 6.5f) << "the whole ring is used";
  EXPECT_GT(farthest, 9.5f);
}

// The theme picks a ground by index. Values 3 and 40 have no entry in the list of three, and the
// result must be that none is shown rather than a read past its end.
TEST_F(PlatformSetUpTest, ThemeShowsOnlyItsGround) {
  struct Case {
    int theme;
    std::vector<bool> shown;
  };
  for (const Case& c :
       {Case{0, {true, false, false}}, Case{1, {false, true, false}}, Case{2, {false, false, true}},
        Case{3, {false, false, false}}, Case{40, {false, false, false}}}) {
    SCOPED_TRACE(c.theme);
    PlatformController& platform = NewPlatform(kAt);
    ASSERT_EQ(platform.platforms.size(), 3u);
    platform.InitAsRegularPhase({}, {1, 1, 1}, static_cast<PlatformController::Theme>(c.theme));
    std::vector<bool> shown;
    for (const Ref<SceneObject>& ground : platform.platforms) shown.push_back(ground->ActiveSelf());
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(PlatformSetUpTest, EmptyPhaseStillMakesTheThreeContainersAndEndsHidden) {
  PlatformController& platform = NewPlatform(kAt);
  ASSERT_NE(platform.enemyCounter.Get(), nullptr) << "found on creation";
  EXPECT_EQ(platform.enemyCounter->Object().Name(), "EnemyCounter");
  ASSERT_TRUE(platform.enemyCounter->text);
  platform.enemyCounter->text->text = "?";  // so that only the set-up can make it read "0"
  platform.InitAsRegularPhase({}, {1, 1, 1}, PlatformController::Theme::Island);
  EXPECT_EQ(platform.enemyCounter->text->text, "0");

  EXPECT_EQ(platform.enemyCount, 0);
  EXPECT_EQ(platform.startingEnemyCount, 0);
  EXPECT_TRUE(platform.enemyList.empty());
  const char* names[] = {"EnemyParent", "GateParent", "SpikeParent"};
  // Points at the platform's own references, so the same array serves for the hidden state now and
  // the shown state after Activate.
  const Ref<SceneObject>* containers[] = {&platform.enemyParent, &platform.gateParent,
                                          &platform.spikeParent};
  for (int i = 0; i < 3; ++i) {
    const SceneObject* container = containers[i]->Get();
    ASSERT_NE(container, nullptr) << names[i];
    EXPECT_EQ(container->Name(), names[i]);
    EXPECT_EQ(container->Parent(), &platform.Object());
    EXPECT_EQ(container->Position(), Vec3(0)) << "a local position in it is a world position";
    EXPECT_EQ(container->ChildCount(), 0);
    EXPECT_FALSE(container->ActiveSelf());
  }
  EXPECT_FALSE(platform.enemyCounter->Object().ActiveSelf());

  platform.Activate();
  for (const Ref<SceneObject>* c : containers) EXPECT_TRUE((*c)->ActiveSelf());
  EXPECT_TRUE(platform.enemyCounter->Object().ActiveSelf());
}

TEST_F(PlatformSetUpTest, RegularEnemiesStandInADiscOfThreeAroundTheCentre) {
  PlatformController& platform = NewPlatform(kAt);
  LevelPhase phase;
  phase.enemyCount = 12;
  platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);

  EXPECT_EQ(platform.enemyCount, 12);
  EXPECT_EQ(platform.startingEnemyCount, 12);
  ASSERT_EQ(platform.enemyList.size(), 12u);
  for (const Ref<EnemyController>& enemy : platform.enemyList) {
    ASSERT_TRUE(enemy);
    const Vec3 o = enemy->Object().Position() - kAt;
    EXPECT_LE(std::hypot(o.x, o.z), 3 + 1e-4f);
    EXPECT_NEAR(o.y, 0, 1e-4f);
    EXPECT_EQ(enemy->Object().Parent(), platform.enemyParent.Get());
    EXPECT_EQ(enemy->CollidedEvent.SubscriberCount(), 1u);
    EXPECT_TRUE(enemy->Object().GetComponent<Defender>()->animator->GetBool(Animator::kRunEnd));
  }
}

TEST_F(PlatformSetUpTest, BossEnemiesRunFiveUnitsOutAndSettleOnTheGround) {
  level->bossPhase.enemyCount = 5;
  PlatformController& platform = NewPlatform(kAt);
  platform.InitAsBossPhase(level->bossPhase, {1, 1, 1}, PlatformController::Theme::Roof);

  EXPECT_TRUE(platform.isBossPhase);
  EXPECT_EQ(platform.enemyCount, 5);
  EXPECT_EQ(platform.startingEnemyCount, 5);
  ASSERT_EQ(platform.enemyList.size(), 5u);
  Step(75);  // past the 1.2 s drop
  std::set<int> directions;
  for (const Ref<EnemyController>& enemy : platform.enemyList) {
    ASSERT_TRUE(enemy);
    const Vec3 o = enemy->Object().Position() - Vec3(kAt.x, 0, kAt.z);
    const float r = std::hypot(o.x, o.z);
    EXPECT_GE(r, 4 - 1e-3f);
    EXPECT_LE(r, 6 + 1e-3f);
    EXPECT_EQ(enemy->Object().Position().y, 0) << "the drop owns the height to its end";
    directions.insert(static_cast<int>(Degrees(std::atan2(o.x, o.z)) + 180) / 30);
    const Animator& animator = *enemy->Object().GetComponent<Defender>()->animator;
    EXPECT_TRUE(animator.GetBool(Animator::kRunEnd));
    EXPECT_FALSE(animator.GetBool(Animator::kRun));
  }
  EXPECT_GT(directions.size(), 1u) << "random directions, not one";
}

TEST_F(PlatformSetUpTest, ShuffleIsAPermutationAndLeavesShortListsAndTheRandomSourceAlone) {
  for (size_t n : {0u, 1u}) {
    std::vector<int> list(n, 42);
    // Two generators with the same seed stay in step only while neither is used, so equal next
    // values prove that Shuffle drew nothing.
    sky::Random random(3), untouched(3);
    PlatformController::Shuffle(list, random);
    EXPECT_EQ(list, std::vector<int>(n, 42));
    EXPECT_EQ(random.Range(0, 1 << 30), untouched.Range(0, 1 << 30)) << "no draw for " << n;
  }
  const std::vector<int> seven = {1, 2, 3, 4, 5, 6, 7};
  std::set<std::vector<int>> orders;
  // The seeds are fixed, so the outcome is the same on each run, and 300 tries are ample for 3! =
  // 6 orders. A shuffle that moves each element every time would reach only two of them.
  for (uint64_t seed = 0; seed < 300; ++seed) {
    sky::Random random(seed);
    std::vector<int> list = seven;
    PlatformController::Shuffle(list, random);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, seven);
    std::vector<int> three = {1, 2, 3};
    PlatformController::Shuffle(three, random);
    orders.insert(three);
  }
  EXPECT_EQ(orders.size(), 6u) << "every order of three, the unchanged one included";
}

TEST_F(PlatformSetUpTest, SameSeedSameLayout) {
  // Seeds before the clone is made, so that a draw made at any point of the platform's creation is
  // repeated too. Earlier platforms stay in the scene and must not affect the result.
  auto layout = [&](uint64_t seed) {
    world.Random().Seed(seed);
    PlatformController& platform = NewPlatform(kAt);
    LevelPhase phase;
    phase.enemyCount = 3;
    phase.spikeCount = 3;
    phase.gates = {Gate(0), Gate(0), Gate(1)};
    platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);
    std::vector<Vec3> out;
    for (const Ref<SceneObject>* c :
         {&platform.enemyParent, &platform.gateParent, &platform.spikeParent})
      for (SceneObject* o : Children(*c)) out.push_back(o->Position());
    return out;
  };
  // Compared exactly, without a tolerance: the same draws must give the same floats.
  EXPECT_EQ(layout(11), layout(11));
  EXPECT_NE(layout(11), layout(12));
}

TEST_F(PlatformSetUpTest, MissingDataAroundThePlatformIsOneWarningAndTheStepIsSkipped) {
  // No aim line: no spikes.
  {
    // The platform is made while the aim line still exists, so its absence is met during the
    // set-up itself.
    PlatformController& platform = NewPlatform(kAt);
    world.Scene().Destroy(AimLine::instance->Object());
    Step();
    ASSERT_EQ(AimLine::instance.Get(), nullptr);
    // Cleared after the step, so that only warnings from the set-up are counted.
    warnings.clear();
    LevelPhase phase;
    phase.spikeCount = 3;
    phase.enemyCount = 2;
    platform.InitAsRegularPhase(phase, {1, 1, 1}, PlatformController::Theme::Forest);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(platform.spikeParent->ChildCount(), 0);
    EXPECT_EQ(platform.enemyParent->ChildCount(), 2) << "the rest of the set-up goes on";
  }
  // No enemy counter under the platform: a warning on creation, then no counter updates.
  {
    warnings.clear();
    // Neither the manager's boss phase nor the empty one passed below asks for enemies, so this
    // component, whose template references were never set, has none to make.
    level->bossPhase.enemyCount = 0;
    SceneObject& bare = world.Scene().CreateObject("BarePlatform");
    PlatformController& platform = bare.AddComponent<PlatformController>();
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(platform.enemyCounter);
    platform.InitAsBossPhase({}, {1, 1, 1}, PlatformController::Theme::Forest);
    platform.Activate();
    platform.Deactivate();
    // Still the one from creation: set-up, showing and hiding pass over the missing counter
    // without a further warning.
    EXPECT_EQ(warnings.size(), 1u);
  }
}

}  // namespace
}  // namespace sky::test
