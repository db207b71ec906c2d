// The ally group: how long its data folder takes to open with a pool of 300 flying figures (six
// variants each), and what a warm headless frame costs while a group of 300 flies, with the heap
// allocations per frame (which should be 0).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/world.h"
#include "level/gate_controller.h"
#include "player/deployable_ally_controller.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / 60;

// The group fixture with the shipped flying-figure recipe (300 figures made in advance).
fs::path FixtureWithShippedPool() {
  const fs::path dir = fs::temp_directory_path() / "skydrop-bench-group";
  fs::remove_all(dir);
  fs::copy(fs::path(SKYDROP_DATA_DIR) / "../tests/fixtures/group", dir,
           fs::copy_options::recursive);
  fs::copy_file(fs::path(SKYDROP_DATA_DIR) / "assets/PoolRecipe/FlyingAlly.json",
                dir / "assets/PoolRecipe/FlyingAlly.json", fs::copy_options::overwrite_existing);
  return dir;
}

struct Fixture {
  World world;
  std::unique_ptr<Assets> assets;

  bool Open(const fs::path& dir) {
    std::vector<Problem> problems;
    assets = LoadGameData(world, dir, problems);
    if (!assets || !problems.empty()) return false;
    world.Scenes().SetSource(assets.get());
    return world.Scenes().LoadNow(0);
  }
};

void BM_OpenWith300PooledFigures(benchmark::State& state) {
  const fs::path dir = FixtureWithShippedPool();
  for (auto _ : state) {
    Fixture fixture;
    if (!fixture.Open(dir)) state.SkipWithError("the fixture did not load");
    state.counters["objects"] = static_cast<double>(fixture.world.Scene().ObjectCount());
  }
}
BENCHMARK(BM_OpenWith300PooledFigures)->Unit(benchmark::kMillisecond);

void BM_FrameWith300FiguresFlying(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.Open(FixtureWithShippedPool())) {
    state.SkipWithError("the fixture did not load");
    return;
  }
  Scene& scene = fixture.world.Scene();
  // Only this benchmark's group flies.
  if (SceneObject* director = scene.Find("Director")) scene.Destroy(*director);
  fixture.world.Step(kDt);
  const SceneObject* prototype = fixture.assets->FindTemplate("DeployableAlly").Prototype();
  SceneObject* doubling = scene.Find("Gates/Double");
  if (!prototype || !doubling) {
    state.SkipWithError("no group template or doubling gate");
    return;
  }
  auto& group = *fixture.world.Instantiate(*prototype).GetComponent<DeployableAllyController>();
  group.travelTime = 1e7f;  // still in the air however many frames are measured
  group.Shoot(Vec3(0, 40, -60), Vec3(0, 0, 40), 0);
  Collider& gate = *doubling->GetComponent<GateController>()->cradle->GetComponent<Collider>();
  while (group.HeadCount() < group.maxAllies) group.OnTriggerEnter(gate);
  for (int i = 0; i < 120; ++i) fixture.world.Step(kDt);
  state.counters["allocs_per_frame"] = bench::TimedFrames(state, [&] { fixture.world.Step(kDt); });
  state.counters["figures"] = group.HeadCount();
}
BENCHMARK(BM_FrameWith300FiguresFlying)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
