// The worst platform a player can make: three groups at the cap (900 standing allies) landed on a
// platform of 100 enemies, on the first shipped stage, through the real components (claims,
// re-claims, reach checks, animators, deaths, ragdolls, counters, pools). Prints the median and
// worst headless frame of 600, and the heap allocations per warm frame (which should be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "core/pooling_manager.h"
#include "core/standard_poolable.h"
#include "flow/game_manager.h"
#include "level/platform_controller.h"
#include "platform/data/assets.h"
#include "platform/engine/game_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/aim_line.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

struct WorstPlatform {
  World world;
  std::unique_ptr<Assets> assets;
  PlayerController* player = nullptr;
  PlatformController* platform = nullptr;

  bool Step(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
    return true;
  }

  // The level started, the first platform rebuilt with 100 enemies, and three capped groups fired
  // at its centre, about to land.
  bool Build() {
    std::vector<Problem> problems;
    assets = LoadGameData(world, SKYDROP_DATA_DIR, problems);
    if (!assets || !problems.empty()) return false;
    world.Scenes().SetSource(assets.get());
    if (!world.Scenes().LoadNow(1)) return false;
    Step(90);
    GameManager* game = GameManager::instance.Get();
    if (!game) return false;
    game->StartGame();
    Step(200);
    player = PlayerController::instance.Get();
    platform = player ? player->GetActivePlatform() : nullptr;
    AimLine* aim = AimLine::instance.Get();
    if (!platform || !aim) return false;
    // The pools grown to the fight's size first, as a player's earlier shots would have: what is
    // timed is the fight, not the pools' first growth.
    if (PoolingManager* pools = PoolingManager::instance.Get()) {
      struct Warm {
        const char* recipe;
        int count;
      };
      for (const Warm& warm :
           {Warm{"StandingAlly", 900}, Warm{"HitEffect", 200}, Warm{"AllyCounter", 200}}) {
        std::vector<StandardPoolable*> lent;
        for (int i = 0; i < warm.count; ++i)
          if (StandardPoolable* p = pools->Request(warm.recipe)) lent.push_back(p);
        for (StandardPoolable* p : lent) p->Dispose();
      }
      Step(2);
    }
    platform->startingEnemyCount = 100;
    platform->ResetPlatform();
    player->currentAmmo = 3;
    player->reloadDelay = 0;  // the three groups land together
    for (int shot = 0; shot < 3; ++shot) {
      DeployableAllyController* group = player->deployableAlly.Get();
      if (!group) return false;
      while (group->HeadCount() < group->maxAllies - 1) group->AddAlly();
      aim->AimEvent.Raise(aim->startingPoint->Position(), platform->Object().Position(),
                          aim->lineHeight);
      player->currentReloadDelay = 0;
      Step(3);  // the next group is loaded
    }
    Step(110);  // timing starts a few frames before the groups land
    return true;
  }
};

void BM_WorstPlatformFrame(benchmark::State& state) {
  WorstPlatform s;
  if (!s.Build()) {
    state.SkipWithError("the platform could not be built");
    return;
  }
  std::vector<double> ms;
  ms.reserve(600);
  const long long allocationsBefore = bench::allocations.load();
  for (auto _ : state) {
    ms.clear();
    for (int f = 0; f < 600; ++f) {
      const auto start = std::chrono::steady_clock::now();
      s.world.Step(kDt);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  const double frames = 600.0 * static_cast<double>(state.iterations());
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ms"] = sorted[sorted.size() / 2];
  state.counters["worst_ms"] = sorted.back();
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations.load() - allocationsBefore) / frames;
  state.counters["allies_in_play"] = s.player->currentAlly;
  state.counters["enemies_left"] = s.platform->enemyCount;
}
BENCHMARK(BM_WorstPlatformFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
