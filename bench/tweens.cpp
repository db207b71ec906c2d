// Tween facility figures: frame cost and allocations per frame with 10,000 tweens running, and
// with tweens ending and restarting from their callbacks every frame.
#include "engine/tween/tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// A float property like a panel's alpha.
class Glow : public Component {
 public:
  float alpha = 1;
};

// The kinds the game runs: positions, one local axis, scales and alphas, all pulsing for ever.
void StartMix(World& world, int count) {
  Tweens& tweens = world.Tweens();
  for (int i = 0; i < count; ++i) {
    SceneObject& o = world.Scene().CreateObject("figure");
    switch (i % 4) {
      case 0:
        tweens.MoveLocal(o, Vec3(1, 2, 3), 0.5f).SetLoops(-1, LoopType::Yoyo);
        break;
      case 1:
        tweens.MoveLocalY(o, 2, 0.7f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
        break;
      case 2:
        tweens.Scale(o, 1.15f, 0.3f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
        break;
      default:
        tweens.Alpha(o.AddComponent<Glow>(), 0, 0.9f).SetLoops(-1, LoopType::Restart);
        break;
    }
  }
}

void BM_RunningTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  StartMix(world, count);
  for (int i = 0; i < 120; ++i) world.Step(kDt);
  const double allocsPerFrame = bench::TimedFrames(state, [&] { world.Step(kDt); });
  const auto frames = static_cast<double>(state.iterations());
  state.counters["tweens"] = world.Tweens().ActiveCount();
  state.counters["ns_per_tween"] =
      benchmark::Counter(frames * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = allocsPerFrame;
}
BENCHMARK(BM_RunningTweens)->Arg(10000)->Unit(benchmark::kMillisecond);

// Short tweens that start their successor on completion: records come from the pool.
class Hopper : public Component {
 public:
  void Hop() {
    Tweens().MoveLocalY(Object(), up_ ? 1.0f : 0.0f, 0.1f).OnComplete([this] { Hop(); });
    up_ = !up_;
  }

 private:
  bool up_ = true;
};

void BM_RestartingTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  for (int i = 0; i < count; ++i) world.Scene().CreateObject("hopper").AddComponent<Hopper>().Hop();
  for (int i = 0; i < 120; ++i) world.Step(kDt);
  state.counters["allocs_per_frame"] = bench::TimedFrames(state, [&] { world.Step(kDt); });
}
BENCHMARK(BM_RestartingTweens)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
