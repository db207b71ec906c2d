// The animation controller: parameters, trigger consumption, transitions and procedural poses.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// Degrees a part is turned away from where it was built.
float TurnOf(const SceneObject& part) {
  return glm::degrees(glm::angle(part.LocalRotation()));
}

class AnimatorTest : public testing::Test {
 protected:
  AnimatorTest() {
    SceneObject& pelvis = Part("Pelvis", figure);
    SceneObject& torso = Part("Torso", pelvis);
    Part("Head", torso);
    Part("ArmL", torso);
    Part("ArmR", torso);
    Part("LegL", pelvis);
    Part("LegR", pelvis);
    Step();
  }
  SceneObject& Part(const char* name, SceneObject& parent) {
    return world.Scene().CreateObject(name, &parent);
  }
  SceneObject& Find(const char* path) { return *figure.Find(path); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }

  World world;
  SceneObject& figure = world.Scene().CreateObject("figure");
  Animator& animator = figure.AddComponent<Animator>();
};

TEST_F(AnimatorTest, TriggersAreConsumedOnceByTheStateTheyCause) {
  EXPECT_EQ(animator.State(), AnimState::Idle);
  animator.SetTrigger(Animator::kRun);
  EXPECT_TRUE(animator.GetBool(Animator::kRun));
  Step();
  EXPECT_EQ(animator.State(), AnimState::Run);
  EXPECT_FALSE(animator.GetBool(Animator::kRun)) << "consumed";

  animator.SetTrigger(Animator::kRunEnd);
  Step();
  EXPECT_EQ(animator.State(), AnimState::RunEnd);
  Step(30);
  EXPECT_EQ(animator.State(), AnimState::Idle) << "the slow-down ends in idle";
  Step(30);
  EXPECT_EQ(animator.State(), AnimState::Idle) << "no second run-end from one trigger";

  // Held idle: a run trigger waits, and a reset one never fires.
  animator.SetBool(Animator::kIdle, true);
  animator.SetTrigger(Animator::kRun);
  Step(5);
  EXPECT_EQ(animator.State(), AnimState::Idle);
  EXPECT_TRUE(animator.GetBool(Animator::kRun));
  animator.SetBool(Animator::kIdle, false);
  Step();
  EXPECT_EQ(animator.State(), AnimState::Run);
  animator.SetBool(Animator::kIdle, true);
  Step();
  EXPECT_EQ(animator.State(), AnimState::Idle);
  animator.SetTrigger(Animator::kRun);
  animator.ResetTrigger(Animator::kRun);
  animator.SetBool(Animator::kIdle, false);
  Step(5);
  EXPECT_EQ(animator.State(), AnimState::Idle);
}

// No id (or a made-up one) sets nothing that a state could later mistake for a real parameter.
TEST_F(AnimatorTest, AForgedParameterIdSetsNothing) {
  const AnimParameter forged[] = {AnimParameter{}, AnimParameter{Animator::kRun.index, 2},
                                  AnimParameter{Animator::kParameterCount, 1}};
  for (const AnimParameter id : forged) {
    animator.SetTrigger(id);
    animator.SetInteger(id, 3);
    EXPECT_FALSE(animator.GetBool(id));
    EXPECT_EQ(animator.GetInteger(id), 0);
  }
  Step();
  EXPECT_EQ(animator.State(), AnimState::Idle);
  EXPECT_FALSE(animator.GetBool(Animator::kRun)) << "a forged id never reaches the real one";
  animator.SetTrigger(Animator::kRun);
  Step();
  EXPECT_EQ(animator.State(), AnimState::Run);
}

TEST_F(AnimatorTest, AttackIndexPicksTheLimbThatStrikes) {
  struct Case {
    int index;
    int variant;
    const char* striker;
    const char* still;
  };
  const Case cases[] = {
      {0, 0, "Pelvis/Torso/ArmR", "Pelvis/Torso/ArmL"},
      {1, 1, "Pelvis/Torso/ArmL", "Pelvis/Torso/ArmR"},
      {2, 2, "Pelvis/Torso/ArmL", "Pelvis/LegR"},
      {3, 3, "Pelvis/LegR", "Pelvis/LegL"},
      {-1, 3, "Pelvis/LegR", "Pelvis/LegL"},  // out of range wraps
  };
  for (const Case& c : cases) {
    Step(40);  // back to idle
    ASSERT_EQ(animator.State(), AnimState::Idle);
    animator.SetInteger(Animator::kAttackIndex, c.index);
    animator.SetTrigger(Animator::kAttack);
    Step(15);  // a quarter second: the strike at full reach
    EXPECT_EQ(animator.State(), AnimState::Attack);
    EXPECT_EQ(animator.AttackVariant(), c.variant);
    EXPECT_GT(TurnOf(Find(c.striker)), 60) << "index " << c.index;
    EXPECT_LT(TurnOf(Find(c.still)), 25) << "index " << c.index;
    EXPECT_FALSE(animator.GetBool(Animator::kAttack));
  }
}

TEST_F(AnimatorTest, WinRaisesTheArmsAndHoldsAgainstLaterTriggers) {
  const Vec3 pelvisRest = Find("Pelvis").LocalPosition();
  animator.SetTrigger(Animator::kWin);
  Step(18);  // 0.3 s: top of the first hop
  EXPECT_EQ(animator.State(), AnimState::Win);
  EXPECT_GT(TurnOf(Find("Pelvis/Torso/ArmL")), 120);
  EXPECT_GT(TurnOf(Find("Pelvis/Torso/ArmR")), 120);
  EXPECT_GT(Find("Pelvis").LocalPosition().y, pelvisRest.y + 0.2f);
  animator.SetTrigger(Animator::kAttack);
  animator.SetTrigger(Animator::kRun);
  Step(10);
  EXPECT_EQ(animator.State(), AnimState::Win);
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesThePartsAlone) {
  animator.SetTrigger(Animator::kRun);
  Step(10);
  SceneObject& arm = Find("Pelvis/Torso/ArmR");
  animator.SetEnabled(false);
  const Quat ragdoll = AngleAxis(33, kRight);
  arm.SetLocalRotation(ragdoll);
  Step(10);
  EXPECT_EQ(arm.LocalRotation(), ragdoll);
}

TEST_F(AnimatorTest, FigureWithoutPartsStillRunsItsStates) {
  SceneObject& bare = world.Scene().CreateObject("bare");
  Animator& a = bare.AddComponent<Animator>();
  a.SetTrigger(Animator::kRun);
  Step(2);
  EXPECT_EQ(a.State(), AnimState::Run);
}

}  // namespace
}  // namespace sky
