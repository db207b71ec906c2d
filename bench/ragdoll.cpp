// Ragdoll figures: 300 figures built as ragdolls collapse at once onto a ground box and tumble;
// Time is ms per physics step over the two seconds after the push (then they are restored and
// pushed again). For comparison, the same figures standing kinematic.
#include "engine/physics/ragdoll.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "alloc_counter.h"
#include "art/procedural_model.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kFigures = 300;
constexpr int kTumbleSteps = 120;

class Field {
 public:
  Field() {
    std::ifstream file(SKYDROP_DATA_DIR "/layers.json");
    std::vector<Problem> problems;
    if (auto layers = Layers::FromJson(nlohmann::json::parse(file), "layers.json", problems))
      world.Physics().SetLayers(*layers);
    SceneObject& ground = world.Scene().CreateObject("ground");
    ground.SetLayer(world.Physics().Layers().NameToLayer("Ground"));
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {80, 1, 80};
    for (int i = 0; i < kFigures; ++i) {
      SceneObject& o = world.Scene().CreateObject("figure");
      o.SetActive(false);
      o.SetPosition({(i % 20) * 2.0f - 19, 0, (i / 20) * 2.0f - 15});
      auto& model = o.AddComponent<ProceduralModel>();
      model.ragdoll = true;
      model.variant = i % 6;
      o.SetActive(true);
      ragdolls.push_back(o.GetComponent<Ragdoll>());
    }
    world.Physics().Step(kDt);
  }

  // Every figure at once: pushed up and away with a spin on each bone, as a fallen ally is.
  void Collapse() {
    for (size_t i = 0; i < ragdolls.size(); ++i) {
      const float a = static_cast<float>(i) * 2.39996f;
      ragdolls[i]->Collapse(Vec3(std::cos(a) * 20, 60, std::sin(a) * 20));
      for (size_t b = 0; b < ragdolls[i]->bones.size(); ++b) {
        const float s = a + static_cast<float>(b);
        const Vec3 spin(std::sin(s), std::cos(s * 1.7f), std::sin(s * 0.6f));
        ragdolls[i]->bones[b].body->AddTorque(spin * 10000.0f, ForceMode::Acceleration);
      }
    }
  }

  void Restore() {
    for (Ragdoll* r : ragdolls) r->Restore();
  }

  World world;
  std::vector<Ragdoll*> ragdolls;
};

void BM_CollapsingStep(benchmark::State& state) {
  Field field;
  // One tumble first, so Bullet's contact and constraint storage is warm.
  field.Collapse();
  for (int i = 0; i < kTumbleSteps; ++i) field.world.Physics().Step(kDt);
  int frame = 0;
  long long allocations = 0;  // in the timed steps only: a re-push rebuilds every joint
  for (auto _ : state) {
    if (frame % kTumbleSteps == 0) {
      state.PauseTiming();
      field.Restore();
      field.world.Physics().Step(kDt);
      field.Collapse();
      state.ResumeTiming();
    }
    const long long before = bench::allocations.load();
    field.world.Physics().Step(kDt);
    allocations += bench::allocations.load() - before;
    ++frame;
  }
  state.counters["allocs/step"] = static_cast<double>(allocations) / std::max(frame, 1);
}
BENCHMARK(BM_CollapsingStep)->Unit(benchmark::kMillisecond)->Iterations(6 * kTumbleSteps);

void BM_StandingStep(benchmark::State& state) {
  Field field;
  const double allocations = bench::TimedFrames(state, [&] { field.world.Physics().Step(kDt); });
  state.counters["allocs/step"] = allocations;
}
BENCHMARK(BM_StandingStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
