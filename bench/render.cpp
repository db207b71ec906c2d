// Renderer figures: time per frame (scene collection, instance upload and Mesa's software
// rasterising, waited for with glFinish), draw calls and heap allocations per frame for 100,
// 1,000 and 5,000 of the game's figures, in an offscreen window of the game's size: each drawn as
// the game draws it (one skinned instance), and as seven body parts plus gear, one instance each.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "alloc_counter.h"
#include "art/figure_rig.h"
#include "art/procedural_model.h"
#include "engine/app/window.h"
#include "engine/camera/cameras.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "offscreen_window.h"
#include "part_figure.h"

namespace sky {
namespace {

constexpr int kWidth = 720, kHeight = 1280;

enum class Drawn { Skinned, Parts };

// Allies and enemies, spread over a field in front of the camera.
void BuildScene(World& world, int figures, Drawn drawn) {
  SceneObject& ground = world.Scene().CreateObject("Ground");
  ground.SetLocalScale({80, 0.2f, 200});
  ground.AddComponent<MeshRenderer>().SetMesh("Cube");
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(figures))));
  const float spacing = 40.0f / static_cast<float>(side);
  for (int i = 0; i < figures; ++i) {
    SceneObject& root = world.Scene().CreateObject("Figure");
    root.SetPosition({(static_cast<float>(i % side) - side / 2.0f) * spacing, 0,
                      static_cast<float>(i / side) * spacing});
    const bool ally = i % 2 != 0;
    const char* material = ally ? "Ally" : "Enemy";
    if (drawn == Drawn::Parts) {
      bench::AddPartFigure(world, root, FigureRigFor(ally ? FigureKind::Ally : FigureKind::Enemy),
                           material);
      continue;
    }
    root.SetActive(false);  // built on creation, once its kind is set
    auto& model = root.AddComponent<ProceduralModel>();
    model.kind = ally ? ModelKind::Ally : ModelKind::Enemy;
    model.material.name = material;
    root.SetActive(true);
  }
  auto& line = world.Scene().CreateObject("AimLine").AddComponent<LineRenderer>();
  for (int i = 0; i <= 30; ++i) {
    const float t = static_cast<float>(i) / 30;
    line.positions.push_back({0, 1 + 8 * t * (1 - t), -10 + 30 * t});
  }
}

void BM_RenderFrame(benchmark::State& state) {
  auto renderer = bench::OffscreenRenderer(state, kWidth, kHeight);
  if (!renderer) return;
  World world;
  const int figures = static_cast<int>(state.range(0));
  BuildScene(world, figures, state.range(1) != 0 ? Drawn::Parts : Drawn::Skinned);
  CameraView view;
  view.position = {0, 14, -22};
  view.rotation = LookRotation(Vec3(0, 0, 12) - view.position);
  // Warm-up: meshes upload and the driver compiles its shader variants on the first frames.
  for (int i = 0; i < 10; ++i) {
    renderer->Render(world.Graphics(), view, {kWidth, kHeight});
    renderer->Resolve();
  }
  glFinish();

  const long long allocationsBefore = bench::allocations.load();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    renderer->Render(world.Graphics(), view, {kWidth, kHeight});
    renderer->Resolve();
    glFinish();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["drawCalls"] = renderer->Stats().drawCalls;
  state.counters["instances"] = renderer->Stats().instances;
  state.counters["triangles"] = static_cast<double>(renderer->Stats().triangles);
  state.counters["culled"] = renderer->Stats().culled;
  // Includes the driver's own C++ allocations (llvmpipe compiles with LLVM).
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::allocations.load() - allocationsBefore) / frames;
  state.counters["usPerFigure"] = seconds * 1e6 / (frames * figures);
}
// Second argument: 0 the game's skinned figures, 1 one instance per part.
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"figures", "parts"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The scene side alone: gathering every live renderer's instance, as each frame does first.
void BM_CollectInstances(benchmark::State& state) {
  World world;
  BuildScene(world, static_cast<int>(state.range(0)),
             state.range(1) != 0 ? Drawn::Parts : Drawn::Skinned);
  std::vector<DrawInstance> out;
  std::vector<BoneMatrix> bones;
  world.Graphics().CollectInstances(out, bones);
  const long long allocationsBefore = bench::allocations.load();
  for (auto _ : state) {
    world.Graphics().CollectInstances(out, bones);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["instances"] = static_cast<double>(out.size());
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::allocations.load() - allocationsBefore) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollectInstances)
    ->ArgNames({"figures", "parts"})
    ->ArgsProduct({{5000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
