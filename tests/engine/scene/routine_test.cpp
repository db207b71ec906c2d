// Routines: their waits, their stopping, and that the engine owns their frames.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// Counts destructions of a routine's local, proving each frame is destroyed exactly once.
struct FrameGuard {
  int* destroyed;
  ~FrameGuard() { ++*destroyed; }
};

class Door : public Component {
 public:
  bool open = false;
  Wait OpenDoor() {
    open = true;
    return Seconds(1);
  }
};

class Runner : public Component {
 public:
  std::vector<int64_t> steps;  // frame of each step
  int framesDestroyed = 0;

  Routine WaitSeconds(float seconds) {
    FrameGuard guard{&framesDestroyed};
    Mark();
    co_await Seconds(seconds);
    Mark();
  }
  Routine EveryFrame() {
    FrameGuard guard{&framesDestroyed};
    for (;;) {
      Mark();
      co_await NextFrame();
    }
  }
  Routine OnTheDoor(Ref<Door> door) {
    Mark();
    co_await door->OpenDoor();
    Mark();
  }
  Routine UntilFlag() {
    co_await Until([this] { return flag; });
    Mark();
  }
  Routine SwitchesOwnObjectOff() {
    co_await NextFrame();
    Mark();
    Object().SetActive(false);
    Mark();  // the routine finishes its step; it is stopped at the next wait
    co_await NextFrame();
    Mark();
  }
  bool flag = false;

 private:
  void Mark() { steps.push_back(Time().FrameCount()); }
};

class RoutineTest : public testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDt);
  }
  World world;
  Runner& runner = world.Scene().CreateObject("runner").AddComponent<Runner>();
};

TEST_F(RoutineTest, SecondsWaitResumesOnTheFrameThatReachesIt) {
  struct Case {
    float seconds;
    int64_t resumeFrame;  // frame count when the second step runs
  };
  for (const Case c : {Case{0.0f, 1}, Case{kDt, 1}, Case{0.5f, 30}, Case{1.0f, 60}}) {
    World w;
    Runner& r = w.Scene().CreateObject("r").AddComponent<Runner>();
    w.Step(kDt);  // frame 0
    r.StartRoutine(r.WaitSeconds(c.seconds));
    EXPECT_EQ(r.steps, (std::vector<int64_t>{0})) << "first step runs inside StartRoutine";
    for (int i = 0; i < 100; ++i) w.Step(kDt);
    EXPECT_EQ(r.steps, (std::vector<int64_t>{0, c.resumeFrame})) << c.seconds << " s";
    EXPECT_EQ(r.framesDestroyed, 1);
  }
}

TEST_F(RoutineTest, WaitsOnValuesOtherComponentsReturn) {
  Door& door = world.Scene().CreateObject("door").AddComponent<Door>();
  Frames(1);
  runner.StartRoutine(runner.OnTheDoor(&door));
  runner.StartRoutine(runner.UntilFlag());
  EXPECT_TRUE(door.open);
  Frames(59);
  EXPECT_EQ(runner.steps, (std::vector<int64_t>{0}));
  Frames(1);
  EXPECT_EQ(runner.steps, (std::vector<int64_t>{0, 60}));
  runner.flag = true;
  Frames(1);
  EXPECT_EQ(runner.steps, (std::vector<int64_t>{0, 60, 61}));
}

TEST_F(RoutineTest, StopsByHandleOnDeactivationAndOnDestruction) {
  Frames(1);
  RoutineHandle h = runner.StartRoutine(runner.EveryFrame());
  EXPECT_TRUE(world.Scene().IsRunning(h));
  Frames(2);
  runner.StopRoutine(h);
  EXPECT_FALSE(world.Scene().IsRunning(h));
  EXPECT_EQ(runner.framesDestroyed, 1);
  const size_t afterStop = runner.steps.size();
  Frames(2);
  EXPECT_EQ(runner.steps.size(), afterStop);

  runner.StartRoutine(runner.EveryFrame());
  runner.Object().SetActive(false);
  EXPECT_EQ(runner.framesDestroyed, 2) << "deactivation stops the routine";
  runner.Object().SetActive(true);
  const size_t afterDeactivate = runner.steps.size();
  Frames(2);
  EXPECT_EQ(runner.steps.size(), afterDeactivate) << "reactivation does not revive it";
}

struct Holder : Component {
  Routine Hold(int* counter, int* steps) {
    FrameGuard guard{counter};
    for (;;) {
      ++*steps;
      co_await NextFrame();
    }
  }
};

TEST_F(RoutineTest, DestructionOfTheOwnerDestroysTheFrameAndNeverResumesIt) {
  int destroyed = 0, steps = 0;
  Holder& h = world.Scene().CreateObject("h").AddComponent<Holder>();
  h.StartRoutine(h.Hold(&destroyed, &steps));
  world.Scene().Destroy(h.Object());
  Frames(1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(steps, 1) << "its first step ran inside StartRoutine, then never again";
  Frames(2);
  EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsCleanly) {
  Frames(1);
  runner.StartRoutine(runner.SwitchesOwnObjectOff());
  Frames(3);
  EXPECT_EQ(runner.steps, (std::vector<int64_t>{1, 1}));
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
  runner.Object().SetActive(false);
  RoutineHandle h = runner.StartRoutine(runner.EveryFrame());
  EXPECT_FALSE(h);
  EXPECT_TRUE(runner.steps.empty());  // and its frame is freed (the sanitizer checks leaks)
}

// Wait conditions are game code too: one that stops its own routine or starts another must not
// free a frame that is running nor make the walk skip anyone.
class Meddling : public Component {
 public:
  std::vector<std::string> log;
  RoutineHandle self;
  bool stop = false, kick = false;
  Routine StopsItself() {
    co_await Until([this] {
      if (stop) StopRoutine(self);
      return stop;
    });
    log.push_back("after the stop");  // never: it was stopped
  }
  Routine Once() {
    co_await NextFrame();
    log.push_back("once");
  }
  Routine Empty() { co_return; }
  Routine Kicker() {
    for (;;) {
      co_await Until([this] {
        if (std::exchange(kick, false)) StartRoutine(Empty());
        return true;
      });
      log.push_back("kicker");
    }
  }
  Routine Forever(std::string name) {
    for (;;) {
      log.push_back(name);
      co_await NextFrame();
    }
  }
};

TEST_F(RoutineTest, WaitConditionsMayStartAndStopRoutines) {
  Meddling& m = world.Scene().CreateObject("m").AddComponent<Meddling>();
  Frames(1);
  m.self = m.StartRoutine(m.StopsItself());
  m.StartRoutine(m.Once());
  m.StartRoutine(m.Kicker());
  m.StartRoutine(m.Forever("x"));
  m.log.clear();
  m.stop = m.kick = true;
  Frames(1);  // the first stops itself, Once ends, then the kicker starts a routine
  EXPECT_EQ(m.log, (std::vector<std::string>{"once", "kicker", "x"}));
  EXPECT_FALSE(world.Scene().IsRunning(m.self));
}

TEST_F(RoutineTest, WorldTeardownDestroysSuspendedFrames) {
  int destroyed = 0, steps = 0;
  {
    World w;
    Holder& h = w.Scene().CreateObject("h").AddComponent<Holder>();
    h.StartRoutine(h.Hold(&destroyed, &steps));
    w.Step(kDt);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace sky
