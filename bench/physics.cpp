// Physics figures: a step with 3,000 colliders that all move every frame plus 2,000 sphere
// queries, and the pieces of it on their own. Each iteration is one frame: Time is ms per frame.
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/sphere_collider.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kColliders = 3000;
constexpr int kQueries = 2000;

// Colliders spread over a 60 x 60 field on four layers, each drifting on its own circle.
class Field {
 public:
  explicit Field(bool triggers) {
    for (int i = 0; i < kColliders; ++i) {
      SceneObject& o = world.Scene().CreateObject("c");
      o.SetLayer(i % 4);
      auto& c = o.AddComponent<SphereCollider>();
      c.radius = 0.5f;
      c.isTrigger = triggers && i % 100 == 0;  // a few trigger volumes among them
      objects.push_back(&o);
      homes.push_back({std::fmod(i * 7.31f, 60.0f), 0, std::fmod(i * 3.77f, 60.0f)});
    }
    hits.reserve(256);
  }

  void Move(int frame) {
    for (size_t i = 0; i < objects.size(); ++i) {
      const float a = frame * 0.05f + static_cast<float>(i);
      objects[i]->SetPosition(homes[i] + Vec3(std::cos(a), 0, std::sin(a)));
    }
  }

  int Query(int frame) {
    int found = 0;
    for (int q = 0; q < kQueries; ++q) {
      const Vec3 at = homes[static_cast<size_t>((q * 37 + frame) % kColliders)];
      found += world.Physics().OverlapSphere(at, 1.5f, 0b0110, hits);
    }
    return found;
  }

  World world;
  std::vector<SceneObject*> objects;
  std::vector<Vec3> homes;
  std::vector<Collider*> hits;
};

void BM_StepAndQueries(benchmark::State& state) {
  Field field(true);
  int frame = 0;
  for (auto _ : state) {
    field.Move(frame);
    field.world.Physics().Step(kDt);
    benchmark::DoNotOptimize(field.Query(frame));
    ++frame;
  }
}
BENCHMARK(BM_StepAndQueries)->Unit(benchmark::kMillisecond);

void BM_StepOnly(benchmark::State& state) {
  Field field(true);
  int frame = 0;
  for (auto _ : state) {
    field.Move(frame++);
    field.world.Physics().Step(kDt);
  }
}
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMillisecond);

void BM_QueriesOnly(benchmark::State& state) {
  Field field(false);
  field.Move(0);
  field.world.Physics().Step(kDt);
  int frame = 0;
  for (auto _ : state) benchmark::DoNotOptimize(field.Query(frame++));
}
BENCHMARK(BM_QueriesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
