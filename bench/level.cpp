// The shipped stages: how long the largest one takes to open (scene build plus the level's
// layout on its first frame), and what a warm headless frame of it costs with its first platform
// in play, with the heap allocations per frame (which should be 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"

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

// The first stage in play with a group of 300 figures (the cap) in the air: fired through the
// player's own release path, filled to the cap and slowed so every timed frame is in flight.
void BM_StageFrameWith300InFlight(benchmark::State& state) {
  Stages stages;
  if (!stages.Load() || !stages.world.Scenes().LoadNow(1)) {
    state.SkipWithError("the stages did not load");
    return;
  }
  for (int i = 0; i < 90; ++i) stages.world.Step(kDt);
  if (GameManager* game = GameManager::instance.Get()) game->StartGame();
  for (int i = 0; i < 200; ++i) stages.world.Step(kDt);  // doors, platform, first group loaded
  PlayerController* player = PlayerController::instance.Get();
  AimLine* aim = AimLine::instance.Get();
  DeployableAllyController* group = player ? player->deployableAlly.Get() : nullptr;
  if (!aim || !group) {
    state.SkipWithError("no loaded group");
    return;
  }
  group->travelTime = 60;
  const Vec3 start = aim->startingPoint->Position();
  aim->AimEvent.Raise(start, aim->aimCenter->Position(), aim->lineHeight);
  while (group->HeadCount() < group->maxAllies) group->AddAlly();
  for (int i = 0; i < 120; ++i) stages.world.Step(kDt);
  state.counters["allocs_per_frame"] = bench::TimedFrames(state, [&] { stages.world.Step(kDt); });
  state.counters["figures"] = group->HeadCount();
  state.counters["objects"] = static_cast<double>(stages.world.Scene().ObjectCount());
}
BENCHMARK(BM_StageFrameWith300InFlight)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
