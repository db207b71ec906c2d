// The world's sound: components reach it, each effect that started is one "sound" trace line of
// its frame, and a frame's caps open again with the next frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/trace.h"
#include "engine/world.h"
#include "support/temp_dir.h"
#include "support/trace_file.h"

namespace sky {
namespace {

// Asks for more shots each frame than the effect's cap lets start.
class Noisy : public Component {
 public:
  void OnUpdate() override {
    for (int i = 0; i < 4; ++i) Audio().Play("shot", 1, 0.1f);
    unknownPlayed = unknownPlayed || Audio().Play("no_such_sound");
  }
  bool unknownPlayed = false;
};

TEST(WorldAudio, StartedEffectsAreTracedOncePerStartWithTheirFrame) {
  testing_support::TempDir dir("skydrop-world-audio");
  const std::string path = (dir / "trace.jsonl").string();
  std::string error;
  std::unique_ptr<Trace> trace = Trace::Open(path, error);
  ASSERT_TRUE(trace) << error;
  {
    World world;
    Noisy& noisy = world.Scene().CreateObject("N").AddComponent<Noisy>();
    world.SetTrace(trace.get());
    for (int frame = 0; frame < 3; ++frame) world.Step(1.f / 60);
    world.SetTrace(nullptr);
    EXPECT_FALSE(noisy.unknownPlayed);
  }
  std::vector<int> frames;
  for (const nlohmann::json& line : testing_support::ReadTraceFile(path)) {
    if (!line.is_object() || line.value("kind", "") != "sound") continue;
    EXPECT_EQ(line.value("name", ""), "shot");
    frames.push_back(line.value("frame", -1));
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

}  // namespace
}  // namespace sky
