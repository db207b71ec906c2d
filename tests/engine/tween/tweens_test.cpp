// The tween facility: eases, end values, from/relative, loops, kills, ordering and targets that
// go away.
#include "engine/tween/tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (const std::string& name : SkyEnumNames(Ease{}).Names()) {
    const auto ease = static_cast<Ease>(SkyEnumNames(Ease{}).Find(name));
    EXPECT_EQ(ApplyEase(ease, 0), 0) << name;
    EXPECT_EQ(ApplyEase(ease, 1), 1) << name;
    EXPECT_EQ(ApplyEase(ease, -0.5f), 0) << name << " clamps below";
    EXPECT_EQ(ApplyEase(ease, 1.5f), 1) << name << " clamps above";
  }
}

TEST(TweenEase, CurvesHaveTheirShape) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},   {Ease::InSine, 0.5f, 0.29289f},
      {Ease::OutSine, 0.5f, 0.70711f},   {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InOutQuad, 0.5f, 0.5f},
      {Ease::InOutCubic, 0.5f, 0.5f},    {Ease::InOutQuart, 0.5f, 0.5f},
      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InOutBack, 0.5f, 0.5f},     {Ease::InOutElastic, 0.5f, 0.5f},
      {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-4f) << EnumName(c.ease);
  // Back pulls back before it goes; Elastic overshoots on its way in.
  EXPECT_LT(ApplyEase(Ease::InBack, 0.3f), 0);
  EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1);
  EXPECT_GT(ApplyEase(Ease::OutElastic, 0.1f), 1);
}

class TweenTest : public testing::Test {
 protected:
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }

  World world;
  Tweens& tweens = world.Tweens();
  SceneObject& box = world.Scene().CreateObject("box");
};

// Stand-ins for the UI's panel group and text label.
class Fader : public Component {
 public:
  float alpha = 1;
};
class Label : public Component {
 public:
  Color color{1, 0.5f, 0, 1};
};

TEST_F(TweenTest, EachKindEndsExactlyOnItsTarget) {
  SceneObject& parent = world.Scene().CreateObject("parent");
  parent.SetLocalPosition({3, -2, 7});
  parent.SetLocalEulerAngles({0, 37, 0});
  box.SetParent(&parent, false);
  box.SetLocalPosition({1, 2, 3});
  Fader& fader = box.AddComponent<Fader>();
  Label& label = box.AddComponent<Label>();
  struct Case {
    const char* name;
    std::function<TweenHandle()> start;
    std::function<bool()> reached;
  };
  const Case cases[] = {
      {"MoveLocal",
       [&] {
         return tweens.MoveLocal(box, {0.1f, 0.2f, 0.3f}, 0.37f);
       },
       [&] { return box.LocalPosition() == Vec3(0.1f, 0.2f, 0.3f); }},
      {"MoveLocalX", [&] { return tweens.MoveLocalX(box, -1.5f, 0.37f); },
       [&] { return box.LocalPosition() == Vec3(-1.5f, 2, 3); }},
      {"MoveLocalY", [&] { return tweens.MoveLocalY(box, 0.7f, 0.37f); },
       [&] { return box.LocalPosition() == Vec3(1, 0.7f, 3); }},
      {"MoveLocalZ", [&] { return tweens.MoveLocalZ(box, 9.1f, 0.37f); },
       [&] { return box.LocalPosition() == Vec3(1, 2, 9.1f); }},
      {"Move",
       [&] {
         return tweens.Move(box, {10, 0, -4}, 0.37f);
       },
       [&] { return glm::all(glm::epsilonEqual(box.Position(), Vec3(10, 0, -4), 1e-5f)); }},
      {"Scale", [&] { return tweens.Scale(box, Vec3(3, 2, 1), 0.37f); },
       [&] { return box.LocalScale() == Vec3(3, 2, 1); }},
      {"Scale uniform", [&] { return tweens.Scale(box, 1.15f, 0.37f); },
       [&] { return box.LocalScale() == Vec3(1.15f); }},
      {"Alpha", [&] { return tweens.Alpha(fader, 0.3f, 0.37f); },
       [&] { return fader.alpha == 0.3f; }},
      {"Alpha of a colour", [&] { return tweens.Alpha(label, 0, 0.37f); },
       [&] {
         return label.color == Color{1, 0.5f, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    box.SetLocalPosition({1, 2, 3});
    box.SetLocalScale(Vec3(1));
    fader.alpha = 1;
    label.color.a = 1;
    const TweenHandle h = c.start().SetEase(Ease::InBack);
    Step(22);
    EXPECT_TRUE(h.IsActive()) << c.name << " still running at 0.367 s";
    EXPECT_FALSE(c.reached()) << c.name;
    Step();
    EXPECT_FALSE(h.IsActive()) << c.name;
    EXPECT_TRUE(c.reached()) << c.name;
  }
}

TEST_F(TweenTest, FromIsAppliedAtOnceAndRelativeTargetsOffsetTheStart) {
  tweens.Scale(box, Vec3(3), 1).From(Vec3(0)).SetEase(Ease::Linear);
  EXPECT_EQ(box.LocalScale(), Vec3(0)) << "before any frame";
  StepSeconds(0.5f);
  EXPECT_NEAR(box.LocalScale().x, 1.5f, 1e-4f);

  box.SetLocalPosition({0, 1, 0});
  tweens.MoveLocalY(box, 2, 0.5f).SetRelative().SetEase(Ease::InCubic);
  StepSeconds(0.25f);
  EXPECT_NEAR(box.LocalPosition().y, 1 + 2 * 0.125f, 1e-4f) << "InCubic: cube of the fraction";
  StepSeconds(0.25f);
  EXPECT_EQ(box.LocalPosition().y, 3);

  // Relative to the "from" value, whichever order they are set in.
  Fader& fader = box.AddComponent<Fader>();
  tweens.Alpha(fader, 2, 0.5f).SetRelative().From(5);
  EXPECT_EQ(fader.alpha, 5);
  StepSeconds(0.5f);
  EXPECT_EQ(fader.alpha, 7);
}

TEST_F(TweenTest, DefaultEaseIsASettingReadWhenATweenStarts) {
  EXPECT_EQ(tweens.defaultEase, Ease::OutQuad);
  Fader& a = box.AddComponent<Fader>();
  Fader& b = box.AddComponent<Fader>();
  tweens.Alpha(a, 0, 1);
  tweens.defaultEase = Ease::Linear;
  tweens.Alpha(b, 0, 1);
  StepSeconds(0.5f);
  EXPECT_NEAR(a.alpha, 0.25f, 1e-4f) << "OutQuad covers three quarters by half time";
  EXPECT_NEAR(b.alpha, 0.5f, 1e-4f);
}

TEST_F(TweenTest, YoyoRunsBackAndForthForItsCountThenStops) {
  int completions = 0;
  const TweenHandle h = tweens.Scale(box, 0.5f, 0.5f)
                            .SetEase(Ease::Linear)
                            .SetLoops(2, LoopType::Yoyo)
                            .OnComplete([&] { ++completions; });
  const float expected[] = {0.75f, 0.5f, 0.75f};  // every quarter second
  for (float e : expected) {
    StepSeconds(0.25f);
    EXPECT_NEAR(box.LocalScale().x, e, 1e-4f);
  }
  EXPECT_EQ(completions, 0);
  StepSeconds(0.25f);
  EXPECT_EQ(box.LocalScale(), Vec3(1)) << "two rounds end back at the start";
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsActive());
  StepSeconds(1);
  EXPECT_EQ(completions, 1);

  tweens.Scale(box, 2.0f, 0.5f).SetLoops(3, LoopType::Restart);
  StepSeconds(1.5f);
  EXPECT_EQ(box.LocalScale(), Vec3(2)) << "restart rounds end on the target";
}

TEST_F(TweenTest, EndlessYoyoKeepsPulsingBetweenItsStartAndTarget) {
  bool completed = false;
  const TweenHandle pulse = tweens.Scale(box, 0.5f, 0.5f)
                                .SetEase(Ease::Linear)
                                .SetLoops(-1, LoopType::Yoyo)
                                .OnComplete([&] { completed = true; });
  float low = 1, high = 0;
  for (int i = 0; i < 600; ++i) {
    Step();
    low = std::min(low, box.LocalScale().x);
    high = std::max(high, box.LocalScale().x);
  }
  EXPECT_TRUE(pulse.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_NEAR(low, 0.5f, 1e-3f);
  EXPECT_NEAR(high, 1.0f, 0.02f);
  StepSeconds(0.25f);  // 10.25 s: twenty rounds done, halfway out again
  EXPECT_NEAR(box.LocalScale().x, 0.75f, 1e-3f);
}

TEST_F(TweenTest, KillStopsInPlaceOrCompletes) {
  std::vector<std::string> calls;
  const TweenHandle stop = tweens.MoveLocalX(box, 10, 1).SetEase(Ease::Linear).OnComplete([&] {
    calls.push_back("stop");
  });
  StepSeconds(0.5f);
  stop.Kill();
  StepSeconds(1);
  EXPECT_NEAR(box.LocalPosition().x, 5, 1e-4f) << "left where it was";
  EXPECT_FALSE(stop.IsActive());
  EXPECT_TRUE(calls.empty());

  const TweenHandle done = tweens.Scale(box, 0.5f, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
    calls.push_back("done");
  });
  StepSeconds(0.3f);
  done.Kill(true);
  EXPECT_EQ(box.LocalScale(), Vec3(0.5f)) << "completing jumps to the target at once";
  EXPECT_EQ(calls, std::vector<std::string>{"done"});
  done.Kill(true);
  EXPECT_EQ(calls.size(), 1u) << "a second kill does nothing";
}

TEST_F(TweenTest, KillByTargetTakesItsTransformAndComponentTweensOnly) {
  SceneObject& other = world.Scene().CreateObject("other");
  Fader& fader = box.AddComponent<Fader>();
  tweens.MoveLocal(box, Vec3(5), 1);
  tweens.MoveLocalY(box, 3, 1);
  tweens.Alpha(fader, 0, 1);
  const TweenHandle keep = tweens.Scale(other, 2.0f, 1);
  StepSeconds(0.25f);
  const Vec3 stopped = box.LocalPosition();
  EXPECT_EQ(tweens.Kill(box), 3);
  StepSeconds(0.25f);
  EXPECT_EQ(box.LocalPosition(), stopped);
  EXPECT_TRUE(keep.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenTest, CallbacksRunInCompletionOrderAfterTheFinalValues) {
  Fader& fader = box.AddComponent<Fader>();
  std::vector<std::string> calls;
  tweens.MoveLocalX(box, 4, 0.5f).OnComplete([&] {
    calls.push_back("A x=" + std::to_string(static_cast<int>(box.LocalPosition().x)));
  });
  tweens.Alpha(fader, 0, 0.25f).OnComplete([&] {
    calls.push_back("B alpha=" + std::to_string(static_cast<int>(fader.alpha)));
  });
  tweens.MoveLocalZ(box, 2, 0.5f).OnComplete([&] {
    calls.push_back("C z=" + std::to_string(static_cast<int>(box.LocalPosition().z)));
  });
  StepSeconds(0.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"B alpha=0", "A x=4", "C z=2"}));
}

TEST_F(TweenTest, LaterTweenOnTheSameValueIsAppliedAfterTheEarlierOne) {
  // The run-out of the boss platform's enemies: a full move, then a height that overrides it.
  box.SetLocalPosition({0, 2, 0});
  tweens.MoveLocal(box, {5, 2.5f, 5}, 1);
  tweens.MoveLocalY(box, 0, 1.2f).SetEase(Ease::Linear);
  for (int frame = 1; frame <= 72; ++frame) {
    Step();
    EXPECT_NEAR(box.LocalPosition().y, 2 - 2 * frame / 72.0f, 1e-4f) << "frame " << frame;
  }
  EXPECT_EQ(box.LocalPosition(), Vec3(5, 0, 5));

  // Two fades started in one frame: the later one decides, from the first frame on.
  Fader& panel = box.AddComponent<Fader>();
  panel.alpha = 0;
  tweens.Alpha(panel, 1, 0.75f);
  tweens.Alpha(panel, 0, 0.75f);
  for (int frame = 0; frame < 50; ++frame) {
    Step();
    ASSERT_EQ(panel.alpha, 0) << "frame " << frame;
  }
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  SceneObject& other = world.Scene().CreateObject("other");
  const TweenHandle victim = tweens.MoveLocalX(other, 10, 1);
  TweenHandle next;
  TweenHandle self = tweens.MoveLocalY(box, 1, 0.25f);
  self.OnComplete([&] {
    victim.Kill();
    self.Kill(true);  // already over: nothing happens
    next = tweens.MoveLocalY(box, 0, 0.5f).SetEase(Ease::Linear);
  });
  StepSeconds(0.25f);
  EXPECT_FALSE(victim.IsActive());
  ASSERT_TRUE(next.IsActive());
  EXPECT_EQ(box.LocalPosition().y, 1) << "the new tween starts on the next frame";
  StepSeconds(0.25f);
  EXPECT_NEAR(box.LocalPosition().y, 0.5f, 1e-4f);
}

TEST_F(TweenTest, AnEndedHandleNeverReachesTheTweenThatReusesItsRecord) {
  const TweenHandle old = tweens.MoveLocalX(box, 1, 0.1f);
  StepSeconds(0.2f);
  ASSERT_FALSE(old.IsActive());
  const TweenHandle fresh = tweens.MoveLocalX(box, 5, 1);
  old.Kill(true);
  old.SetEase(Ease::InBack).From(-100.0f);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_NE(old, fresh);
  EXPECT_EQ(box.LocalPosition().x, 1) << "the old handle's From went nowhere";
  EXPECT_FALSE(TweenHandle().IsActive());
  TweenHandle().Kill(true);
}

TEST_F(TweenTest, TweensOfADestroyedTargetAreDroppedSilently) {
  bool called = false;
  auto* fader = &box.AddComponent<Fader>();
  SceneObject& other = world.Scene().CreateObject("other");
  Fader& survivor = other.AddComponent<Fader>();
  tweens.Scale(box, 3.0f, 1).OnComplete([&] { called = true; });
  // The setter writes through a raw pointer: it must never run once the fader is gone.
  tweens
      .Float([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0, 1, fader)
      .OnComplete([&] { called = true; });
  tweens.Alpha(survivor, 0, 1);
  StepSeconds(0.5f);
  world.Scene().Destroy(box);
  StepSeconds(1);
  EXPECT_FALSE(called);
  EXPECT_EQ(tweens.ActiveCount(), 0);
  EXPECT_EQ(survivor.alpha, 0);
}

TEST_F(TweenTest, ZeroLengthTweenCompletesOnTheNextFrame) {
  int calls = 0;
  tweens.MoveLocalX(box, 2, 0).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++calls; });
  Step();
  EXPECT_EQ(box.LocalPosition().x, 2);
  EXPECT_EQ(calls, 1);
}

// A class-wide handle (a singleton's stored tween) can outlive the world that ran it; using it
// then must be a no-op, not a reach into a freed service.
TEST(TweenHandleLifetime, AHandleThatOutlivesItsWorldReadsAsEnded) {
  TweenHandle kept;
  {
    World world;
    SceneObject& box = world.Scene().CreateObject("box");
    kept = world.Tweens().MoveLocalX(box, 1, 1);
    ASSERT_TRUE(kept.IsActive());
  }
  World next;  // its service may take the freed one's place
  SceneObject& box = next.Scene().CreateObject("box");
  const TweenHandle fresh = next.Tweens().MoveLocalX(box, 5, 1);
  EXPECT_FALSE(kept.IsActive());
  kept.Kill(true);
  kept.From(-100.0f).SetEase(Ease::InBack);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(box.LocalPosition().x, 0) << "the stale handle's From went nowhere";
}

}  // namespace
}  // namespace sky
