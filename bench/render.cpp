// Renderer figures: time per frame (scene collection, instance upload and Mesa's software
// rasterising, waited for with glFinish), draw calls and heap allocations per frame for 100,
// 1,000 and 5,000 figures of seven parts each, in an offscreen window of the game's size.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "alloc_counter.h"
#include "engine/app/window.h"
#include "engine/camera/cameras.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/world.h"
#include "offscreen_window.h"

namespace sky {
namespace {

constexpr int kWidth = 720, kHeight = 1280;

void AddPart(World& world, SceneObject& parent, const char* mesh, const char* material,
             Vec3 position, Vec3 scale) {
  SceneObject& o = world.Scene().CreateObject(mesh, &parent);
  o.SetLocalPosition(position);
  o.SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(mesh);
  r.SetMaterial(material);
}

// Seven body parts, as the game's figures are built; spread over a field in front of the camera.
void BuildScene(World& world, int figures) {
  SceneObject& ground = world.Scene().CreateObject("Ground");
  ground.SetLocalScale({80, 0.2f, 200});
  ground.AddComponent<MeshRenderer>().SetMesh("Cube");
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(figures))));
  const float spacing = 40.0f / static_cast<float>(side);
  for (int i = 0; i < figures; ++i) {
    SceneObject& root = world.Scene().CreateObject("Figure");
    root.SetPosition({(static_cast<float>(i % side) - side / 2.0f) * spacing, 0,
                      static_cast<float>(i / side) * spacing});
    const char* material = i % 2 ? "Ally" : "Enemy";
    AddPart(world, root, "Cube", material, {0, 0.9f, 0}, {0.5f, 0.6f, 0.3f});
    AddPart(world, root, "Sphere", material, {0, 1.45f, 0}, Vec3(0.4f));
    AddPart(world, root, "Cube", material, {-0.35f, 0.9f, 0}, {0.15f, 0.5f, 0.15f});
    AddPart(world, root, "Cube", material, {0.35f, 0.9f, 0}, {0.15f, 0.5f, 0.15f});
    AddPart(world, root, "Cube", material, {-0.13f, 0.3f, 0}, {0.18f, 0.6f, 0.18f});
    AddPart(world, root, "Cube", material, {0.13f, 0.3f, 0}, {0.18f, 0.6f, 0.18f});
    AddPart(world, root, "Sphere", material, {0, 1.75f, 0}, Vec3(0.15f));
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
  BuildScene(world, figures);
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
  state.counters["culled"] = renderer->Stats().culled;
  // Includes the driver's own C++ allocations (llvmpipe compiles with LLVM).
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::allocations.load() - allocationsBefore) / frames;
  state.counters["usPerFigure"] = seconds * 1e6 / (frames * figures);
}
BENCHMARK(BM_RenderFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The scene side alone: gathering every live renderer's instance, as each frame does first.
void BM_CollectInstances(benchmark::State& state) {
  World world;
  BuildScene(world, static_cast<int>(state.range(0)));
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
BENCHMARK(BM_CollectInstances)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
