// A world held still while the app is hidden: nothing of play moves until a tap on the prompt,
// and that tap never reaches the game.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/material_library.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "engine/services/input.h"
#include "engine/services/trace.h"
#include "engine/world.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

// What play did: updates, routine resumptions, the pointer as the game saw it, pause notices.
class PlayProbe : public Component {
 public:
  int updates = 0;
  int resumptions = 0;
  std::vector<std::string> pointer;  // "down"/"up" as the game's updates saw them
  std::vector<bool> pauses;
  void OnStart() override { StartRoutine(Loop()); }
  void OnUpdate() override {
    ++updates;
    // An immediate draw, as particles make: the held picture must keep it.
    Graphics().DrawMesh(Graphics().FindMesh("Cube"), MaterialLibrary::At(0), Mat4(1));
    if (Input().Pressed()) pointer.push_back("down");
    if (Input().Released()) pointer.push_back("up");
  }
  void OnAppPause(bool paused) override { pauses.push_back(paused); }
  Routine Loop() {
    for (;;) {
      ++resumptions;
      co_await NextFrame();
    }
  }
};

// Feeds the pointer events set for the coming frame, then the queued ones, as the app does.
class FingerBackend final : public FrameBackend {
 public:
  std::map<int, std::vector<PointerEventType>> next;  // by PollInput call
  std::vector<size_t> drawn;                          // immediate draws each Render saw
  void Render(World& world) override { drawn.push_back(world.Graphics().Instances().size()); }
  void PollInput(Input& input) override {
    input.SetScreenSize({200, 300});
    for (PointerEventType type : next[calls_]) input.Feed({type, {100, 150}});
    input.FeedQueued();
    ++calls_;
  }
  int Calls() const { return calls_; }

 private:
  int calls_ = 0;
};

TEST(WorldSuspendTest, PlayStandsStillUntilATapThatTheGameNeverSees) {
  testing_support::TempDir dir("world-suspend");
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open((dir / "trace.jsonl").string(), error);
  ASSERT_TRUE(trace) << error;
  World world;
  world.SetTrace(trace.get());
  FingerBackend backend;
  world.SetBackend(&backend);
  PlayProbe& probe = world.Scene().CreateObject("probe").AddComponent<PlayProbe>();
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  const double time = world.Time().Time();
  const int64_t frames = world.Time().FrameCount();
  const int updates = probe.updates, resumptions = probe.resumptions;

  world.SuspendUntilTap();
  world.SuspendUntilTap();  // hidden twice before the player came back: still one pause
  EXPECT_TRUE(world.Suspended());
  EXPECT_EQ(probe.pauses, std::vector<bool>{true});
  // A press the game queued before the pause waits for play to go on.
  world.Input().Queue({PointerEventType::Down, {10, 10}});
  // A finger lifted from a drag begun before the pause is no tap on the prompt.
  backend.next[backend.Calls()] = {PointerEventType::Up};
  backend.drawn.clear();
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
  EXPECT_TRUE(world.Suspended());
  EXPECT_EQ(backend.drawn, std::vector<size_t>(30, 1)) << "the still scene is drawn as it was";
  EXPECT_EQ(world.Time().Time(), time);
  EXPECT_EQ(world.Time().FrameCount(), frames);
  EXPECT_EQ(probe.updates, updates);
  EXPECT_EQ(probe.resumptions, resumptions);

  // The tap: down in one frame, up in a later one.
  backend.next[backend.Calls()] = {PointerEventType::Down};
  world.Step(1.0f / 60);
  EXPECT_TRUE(world.Suspended()) << "held until the finger is lifted";
  backend.next[backend.Calls()] = {PointerEventType::Up};
  world.Step(1.0f / 60);
  EXPECT_FALSE(world.Suspended());
  EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(probe.updates, updates) << "the resuming frame is still the prompt's";

  world.Step(1.0f / 60);
  EXPECT_EQ(probe.updates, updates + 1);
  EXPECT_GT(world.Time().Time(), time);
  EXPECT_EQ(world.Time().FrameCount(), frames + 1) << "play goes on from the frame it left";
  EXPECT_EQ(probe.pointer, std::vector<std::string>{"down"}) << "only the game's own press";

  world.SetBackend(nullptr);
  world.SetTrace(nullptr);
  std::vector<bool> traced;
  for (const auto& line : testing_support::ReadTraceFile(dir / "trace.jsonl"))
    if (line.value("kind", "") == "pause") {
      traced.push_back(line.value("paused", false));
      EXPECT_EQ(line.value("frame", -1), frames);
    }
  EXPECT_EQ(traced, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace sky
