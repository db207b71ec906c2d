// The shipped stages: how long the largest one takes to open (scene build plus the level's
// layout on its first frame), and what a warm headless frame of it costs with its first platform
// in play, with the heap allocations per frame (which should be 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "flow/game_manager.h"
#include "platform/data/assets.h"
#include "platform/engine/game_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/scene/scene.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

struct Stages {
  World world;
  std::unique_ptr<Assets> assets;
  int largest = -1;
  size_t largestObjects = 0;

  // Opens every stage once and keeps the index of the one with the most objects after layout.
  bool Load() {
    std::vector<Problem> problems;
    assets = LoadGameData(world, SKYDROP_DATA_DIR, problems);
    if (!assets || !problems.empty()) return false;
    world.Scenes().SetSource(assets.get());
    for (int i = 1; i < assets->SceneCount(); ++i) {
      if (!world.Scenes().LoadNow(i)) return false;
      world.Step(kDt);
      const size_t objects = world.Scene().ObjectCount();
      if (objects > largestObjects) {
        largestObjects = objects;
        largest = i;
      }
    }
    return largest > 0;
  }
};

void BM_OpenLargestStage(benchmark::State& state) {
  Stages stages;
  if (!stages.Load()) {
    state.SkipWithError("the stages did not load");
    return;
  }
  for (auto _ : state) {
    if (!stages.world.Scenes().LoadNow(stages.largest)) state.SkipWithError("no load");
    stages.world.Step(kDt);  // the level lays itself out on its first frame
  }
  state.SetLabel(stages.assets->SceneName(stages.largest));
  state.counters["objects"] = static_cast<double>(stages.world.Scene().ObjectCount());
}
BENCHMARK(BM_OpenLargestStage)->Unit(benchmark::kMillisecond);

void BM_LargestStageFrame(benchmark::State& state) {
  Stages stages;
  if (!stages.Load() || !stages.world.Scenes().LoadNow(stages.largest)) {
    state.SkipWithError("the stages did not load");
    return;
  }
  for (int i = 0; i < 90; ++i) stages.world.Step(kDt);
  GameManager* game = GameManager::instance.Get();
  if (!game) {
    state.SkipWithError("the stage has no GameManager");
    return;
  }
  game->StartGame();  // the first platform comes into play: enemies, gates, spikes, counter
  for (int i = 0; i < 300; ++i) stages.world.Step(kDt);
  state.counters["allocs_per_frame"] = bench::TimedFrames(state, [&] { stages.world.Step(kDt); });
  state.SetLabel(stages.assets->SceneName(stages.largest));
  state.counters["objects"] = static_cast<double>(stages.world.Scene().ObjectCount());
}
BENCHMARK(BM_LargestStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
