// The aim line during a drag: what a warm headless frame of the aim showcase costs while the
// finger moves every frame (the cannon turns, the curve is redrawn and cast against the gates),
// with the heap allocations per frame (which should be 0). Then the same on the fourth stage,
// where the gates are found along the whole flight of the cannon's group with its trigger
// sphere, against three rings of gates.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/scene_manager.h"
#include "engine/services/input.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "player/aim_line.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

void BM_AimDragFrame(benchmark::State& state) {
  World world;
  std::vector<Problem> problems;
  const std::string dir = std::string(SKYDROP_SANDBOX_DIR) + "/../aim";
  std::unique_ptr<Assets> assets = LoadGameData(world, dir, problems);
  if (!assets || !problems.empty()) {
    state.SkipWithError("the aim showcase did not load");
    return;
  }
  world.Scenes().SetSource(assets.get());
  if (!world.Scenes().LoadNow(0)) {
    state.SkipWithError("the aim showcase did not open");
    return;
  }
  Input& input = world.Input();
  input.SetScreenSize({720, 1280});
  world.Step(kDt);
  input.Feed({PointerEventType::Down, {360, 900}});
  int frame = 0;
  // Sweeps the finger back and forth, so the aim point keeps moving around the ring.
  auto step = [&] {
    const float x = 360 + 200 * static_cast<float>((frame % 60) - 30) / 30;
    input.Feed({PointerEventType::Move, {x, 800}});
    world.Step(kDt);
    ++frame;
  };
  for (int i = 0; i < 120; ++i) step();
  const double allocsPerFrame = bench::TimedFrames(state, step);
  state.counters["allocs_per_frame"] = allocsPerFrame;
  // A live drag has moved the aim off the centre.
  if (const AimLine* aim = AimLine::instance.Get()) {
    state.counters["line_points"] = aim->resolution + 1;
    state.counters["aim_offset"] = glm::length(aim->localAimPosition);
  }
}
BENCHMARK(BM_AimDragFrame)->Unit(benchmark::kMicrosecond);

void BM_AimDragFrameOnStage(benchmark::State& state) {
  World world;
  std::vector<Problem> problems;
  const std::string dir = std::string(SKYDROP_SANDBOX_DIR) + "/../../../data";
  std::unique_ptr<Assets> assets = LoadGameData(world, dir, problems);
  if (!assets || !problems.empty()) {
    state.SkipWithError("the game data did not load");
    return;
  }
  world.Scenes().SetSource(assets.get());
  if (!world.Scenes().LoadNow(4)) {
    state.SkipWithError("the fourth stage did not open");
    return;
  }
  Input& input = world.Input();
  input.SetScreenSize({720, 1280});
  for (int i = 0; i < 70; ++i) world.Step(kDt);
  if (GameManager* game = GameManager::instance.Get()) game->StartGame();
  const AimLine* aim = AimLine::instance.Get();
  for (int i = 0; i < 600 && !(aim && aim->isActive); ++i) world.Step(kDt);
  if (!aim || !aim->isActive) {
    state.SkipWithError("aiming never started");
    return;
  }
  // Argument 0: the finger stays up, the stage's own frame to hold the drag against.
  const bool dragging = state.range(0) != 0;
  if (dragging) input.Feed({PointerEventType::Down, {360, 900}});
  int frame = 0;
  size_t lit = 0;
  // Sweeps the finger over the ring and back, through the gates and between them.
  auto step = [&] {
    const float x = 360 + 200 * static_cast<float>((frame % 60) - 30) / 30;
    const float y = 820 + 120 * static_cast<float>((frame % 90) - 45) / 45;
    if (dragging) input.Feed({PointerEventType::Move, {x, y}});
    world.Step(kDt);
    lit += aim->litGates.size();
    ++frame;
  };
  for (int i = 0; i < 120; ++i) step();
  lit = 0;
  frame = 0;
  const double allocsPerFrame = bench::TimedFrames(state, step);
  state.counters["allocs_per_frame"] = allocsPerFrame;
  state.counters["lit_per_frame"] = frame > 0 ? static_cast<double>(lit) / frame : 0;
}
BENCHMARK(BM_AimDragFrameOnStage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
