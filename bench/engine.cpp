// Engine core figures: frame cost per component, event raises (plain and bound), cloning, scene
// loading, and allocations per warm frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "alloc_counter.h"
#include "core/pooling_manager.h"
#include "engine/data/assets.h"
#include "engine/data/fields.h"
#include "engine/game_data.h"
#include "engine/scene/event.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// Three small behaviours of the kind the game has: a mover, a spinner and a timer with a routine.
class Mover : public Component {
 public:
  Vec3 velocity{0.1f, 0, 0.2f};
  void Reflect(Fields& f) override { f("velocity", velocity); }
  void OnUpdate() override {
    Object().SetLocalPosition(Object().LocalPosition() + velocity * Time().DeltaTime());
  }
};
class Spinner : public Component {
 public:
  float degreesPerSecond = 90;
  void Reflect(Fields& f) override { f("degreesPerSecond", degreesPerSecond); }
  void OnLateUpdate() override {
    Object().SetLocalRotation(Object().LocalRotation() *
                              AngleAxis(degreesPerSecond * Time().DeltaTime(), kUp));
  }
};
class Ticker : public Component {
 public:
  int ticks = 0;
  Event<int>* tick = nullptr;
  void OnStart() override { StartRoutine(Tick()); }
  void OnUpdate() override {
    if (tick) tick->Raise(ticks);
  }
  Routine Tick() {
    for (;;) {
      co_await Seconds(0.25f);
      ++ticks;
    }
  }
};
class Listener : public Component {
 public:
  long long sum = 0;
  void OnTick(int v) { sum += v; }
  void OnTickFrom(Listener* from, int v) { from->sum += v; }
};

SKY_REGISTER_COMPONENT(Mover);
SKY_REGISTER_COMPONENT(Spinner);

void BuildCrowd(World& world, int objects) {
  Scene::CreationBatch batch(world.Scene());
  for (int i = 0; i < objects; ++i) {
    SceneObject& o = world.Scene().CreateObject("figure");
    o.AddComponent<Mover>();
    o.AddComponent<Spinner>();
    o.AddComponent<Ticker>();
  }
}

void BM_FramePerComponent(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world;
  BuildCrowd(world, objects);
  for (int i = 0; i < 120; ++i) world.Step(kDt);  // warm: starts done, lists sized
  const double allocsPerFrame = bench::TimedFrames(state, [&] { world.Step(kDt); });
  const auto frames = static_cast<double>(state.iterations());
  state.counters["ns_per_component"] = benchmark::Counter(
      frames * objects * 3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = allocsPerFrame;
}
BENCHMARK(BM_FramePerComponent)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EventRaise(benchmark::State& state) {
  World world;
  Event<int> event;
  for (int i = 0; i < state.range(0); ++i)
    event.Subscribe(&world.Scene().CreateObject("l").AddComponent<Listener>(), &Listener::OnTick);
  const long long before = bench::allocations.load();
  for (auto _ : state) event.Raise(1);
  state.counters["allocs"] = static_cast<double>(bench::allocations.load() - before);
}
BENCHMARK(BM_EventRaise)->Arg(100);

// The same with handlers bound to their owners: half methods with a bound component, half
// lambdas capturing a handle.
void BM_EventRaiseBound(benchmark::State& state) {
  World world;
  Event<int> event;
  for (int i = 0; i < state.range(0); ++i) {
    auto& l = world.Scene().CreateObject("l").AddComponent<Listener>();
    if (i % 2) {
      event.Subscribe(&l, &Listener::OnTickFrom, &l);
    } else {
      Ref<Listener> self(l);
      event.Bind(&l, [self](int n) { self->OnTick(n); });
    }
  }
  const long long before = bench::allocations.load();
  for (auto _ : state) event.Raise(1);
  state.counters["allocs"] = static_cast<double>(bench::allocations.load() - before);
}
BENCHMARK(BM_EventRaiseBound)->Arg(100);

// A data folder with one template of `objects` nested objects and a scene of `sceneObjects`.
std::filesystem::path WriteData(int templateObjects, int sceneObjects) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("skydrop-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "templates");
  {
    std::ofstream t(dir / "templates" / "Squad.json");
    t << R"({"name": "Squad", "children": [)";
    for (int i = 1; i < templateObjects; ++i)
      t << (i > 1 ? "," : "") << R"({"name": "m)" << i << R"(", "position": [)" << i
        << R"(, 0, 0], "components": [{"type": "Mover"}, {"type": "Spinner"}]})";
    t << "]}";
  }
  {
    std::ofstream s(dir / "scenes" / "Big.json");
    s << R"({"objects": [)";
    for (int i = 0; i < sceneObjects; ++i)
      s << (i ? "," : "") << R"({"name": "o)" << i << R"(", "position": [)" << i
        << R"(, 1, 2], "components": [{"type": "Mover", "velocity": [1, 0, 0]}, {"type": "Spinner"}]})";
    s << "]}";
  }
  std::ofstream(dir / "build.json") << R"({"scenes": ["Big"]})";
  return dir;
}

void BM_CloneTemplate(benchmark::State& state) {
  const auto dir = WriteData(static_cast<int>(state.range(0)), 1);
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir, problems);
  if (!assets || !problems.empty()) {
    state.SkipWithError("bench data did not load");
    return;
  }
  SceneObject* prototype = assets->FindTemplate("Squad").Prototype();
  for (auto _ : state) {
    SceneObject& clone = world.Instantiate(*prototype);
    state.PauseTiming();
    world.Scene().Destroy(clone);
    world.Step(kDt);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CloneTemplate)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_LoadScene(benchmark::State& state) {
  const auto dir = WriteData(2, static_cast<int>(state.range(0)));
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dir, problems);
  if (!assets || !problems.empty()) {
    state.SkipWithError("bench data did not load");
    return;
  }
  world.Scenes().SetSource(assets.get());
  for (auto _ : state) {
    if (!world.Scenes().LoadNow(0)) state.SkipWithError("scene did not load");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene)->Arg(2000)->Unit(benchmark::kMillisecond);

// A shipped scene headless, warm: everything it holds runs (UI, physics, animators, particles,
// tweens, pools), and a warm frame should allocate nothing.
void SceneFrame(benchmark::State& state, const char* dataDir, int sceneIndex) {
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dataDir, problems);
  if (assets) world.Scenes().SetSource(assets.get());
  if (!assets || !problems.empty() || !world.Scenes().LoadNow(sceneIndex)) {
    state.SkipWithError("the scene did not load");
    return;
  }
  for (int i = 0; i < 300; ++i) world.Step(kDt);
  state.counters["allocs_per_frame"] = bench::TimedFrames(state, [&] { world.Step(kDt); });
  state.counters["objects"] = static_cast<double>(world.Scene().ObjectCount());
}
void BM_SandboxFrame(benchmark::State& state) {
  SceneFrame(state, SKYDROP_SANDBOX_DIR, 0);
}
void BM_Stage1Frame(benchmark::State& state) {
  SceneFrame(state, SKYDROP_DATA_DIR, 1);
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stage1Frame)->Unit(benchmark::kMicrosecond);

// A data folder whose one scene holds a pooling manager lending figures built as ragdolls: each
// figure has a body and a capsule on the root and on every bone, and a ragdoll joining them.
std::filesystem::path WritePoolData() {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("skydrop-bench-pool-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "templates");
  fs::create_directories(dir / "assets" / "PoolRecipe");
  std::ofstream(dir / "build.json") << R"({"scenes": ["Pool"]})";
  std::ofstream(dir / "layers.json")
      << R"({"layers": ["Default", "", "", "", "", "", "", "", "", "Ragdoll"]})";
  std::ofstream(dir / "assets" / "PoolRecipe" / "Figures.json")
      << R"({"startingPoolSize": 16, "poolType": "Dynamic", "poolablePrefab": "Figure"})";
  std::ofstream(dir / "templates" / "Figure.json") << R"({"name": "Figure", "components": [
      {"type": "StandardPoolable"}, {"type": "ProceduralModel", "ragdoll": true},
      {"type": "Animator"}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
      {"type": "Rigidbody", "isKinematic": true}]})";
  std::ofstream(dir / "scenes" / "Pool.json") << R"({"objects": [{"name": "Pools",
      "components": [{"type": "PoolingManager", "poolRecipes": ["Figures"]}]}]})";
  return dir;
}

// Lending pooled figures out and back, as every shot and every landing does: once the pool is
// warm, a lend should allocate nothing (colliders, bodies, ragdolls and renderers come back as
// they were). Counts operator new; Bullet's own tree nodes come from malloc and are not counted.
void PooledLend(benchmark::State& state, const std::filesystem::path& dataDir, int scene,
                const char* recipe) {
  const int count = static_cast<int>(state.range(0));
  World world;
  std::vector<Problem> problems;
  auto assets = LoadGameData(world, dataDir, problems);
  if (assets) world.Scenes().SetSource(assets.get());
  PoolingManager* pools = nullptr;
  if (assets && problems.empty() && world.Scenes().LoadNow(scene)) {
    world.Step(kDt);
    pools = PoolingManager::instance.Get();
  }
  if (!pools || !pools->FindRecipe(recipe)) {
    state.SkipWithError("the scene or its pool did not load");
    return;
  }
  auto lendAndReturn = [&] {
    for (int i = 0; i < count; ++i) pools->Request(recipe);
    world.Step(kDt);
    pools->ReclaimAllPools();
    world.Step(kDt);
  };
  for (int i = 0; i < 3; ++i) lendAndReturn();  // the pool grows to `count` and warms up
  const double allocsPerRound = bench::TimedFrames(state, lendAndReturn);
  state.counters["allocs_per_lend"] = allocsPerRound / count;
  state.counters["us_per_lend"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The shipped stage's standing allies.
void BM_PooledLend(benchmark::State& state) {
  PooledLend(state, SKYDROP_DATA_DIR, 1, "StandingAlly");
}
BENCHMARK(BM_PooledLend)->Arg(1000)->Unit(benchmark::kMillisecond);
// Figures with physics: 8 bodies, 8 capsules and a ragdoll each.
void BM_PooledPhysicsFigureLend(benchmark::State& state) {
  const auto dir = WritePoolData();
  PooledLend(state, dir, 0, "Figures");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PooledPhysicsFigureLend)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
