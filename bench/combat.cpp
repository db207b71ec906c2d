// The worst platform a player can make: three groups at the cap (900 standing allies) landed on a
// platform of 100 enemies, on the first shipped stage, through the real components (claims,
// re-claims, reach checks, animators, deaths, ragdolls, counters, pools). Prints the median and
// worst headless frame of 600 (and the median of those with a fight still on), and the heap
// allocations per warm frame (which should be 0); then the same fight drawn by the software
// renderer in an offscreen window of the game's size, and one group of 300 against 15 enemies
// drawn likewise.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "combat/attacker.h"
#include "combat/standing_ally_poolable.h"
#include "core/pooling_manager.h"
#include "core/standard_poolable.h"
#include "engine/audio/audio.h"
#include "engine/camera/cameras.h"
#include "engine/data/assets.h"
#include "engine/frame_backend.h"
#include "engine/game_data.h"
#include "engine/physics/physics.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/services/input.h"
#include "engine/world.h"
#include "flow/game_manager.h"
#include "level/platform_controller.h"
#include "offscreen_window.h"
#include "player/aim_line.h"
#include "player/ally_counter_poolable.h"
#include "player/deployable_ally_controller.h"
#include "player/player_controller.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kWidth = 720, kHeight = 1280;
constexpr int kLooks = 6;  // the plain figure and five mutant looks

struct WorstPlatform {
  World world;
  std::unique_ptr<Assets> assets;
  PlayerController* player = nullptr;
  PlatformController* platform = nullptr;

  bool Step(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
    return true;
  }

  int groups = 3;     // capped groups fired at the timed platform
  int enemies = 100;  // on it

  // Rebuilds the active platform with `enemies` enemies and fires `groups` capped groups at its
  // centre; returns with the groups a few frames before they land.
  bool FireGroups() {
    platform = player->GetActivePlatform();
    AimLine* aim = AimLine::instance.Get();
    if (!platform || !aim) return false;
    platform->startingEnemyCount = enemies;
    platform->ResetPlatform();
    player->currentAmmo = groups;
    player->reloadDelay = 0;  // the groups land together
    for (int shot = 0; shot < groups; ++shot) {
      DeployableAllyController* group = player->deployableAlly.Get();
      if (!group) return false;
      while (group->HeadCount() < group->maxAllies - 1) group->AddAlly();
      aim->AimEvent.Raise(aim->startingPoint->Position(), platform->Object().Position(),
                          aim->lineHeight);
      player->currentReloadDelay = 0;
      Step(3);  // the next group is loaded
    }
    Step(110);
    return true;
  }

  // The level started; a first fight of the same size played out on the first platform, as a
  // player's earlier shots would have, so that every pooled figure, effect and counter has been
  // lent, shown in each of its looks, has fought and has fallen: what is timed is the fight on the
  // next platform, not any object's first use.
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
    PoolingManager* pools = PoolingManager::instance.Get();
    if (!player || !pools) return false;
    // Every figure shown in each of its looks, and felled in each, all at once: the groups' looks
    // differ from fight to fight, a look's first fall makes its bones' and joints' room in the
    // physics world, and a fight's deaths come together (each gives its figure back a second
    // later, through a routine).
    std::vector<StandardPoolable*> lent;
    auto lendAll = [&] {
      lent.clear();
      for (int i = 0; i < 900; ++i)
        if (StandardPoolable* p = pools->Request("StandingAlly")) lent.push_back(p);
    };
    lendAll();
    for (int look = kLooks - 1; look >= 0; --look) {
      for (StandardPoolable* p : lent)
        if (auto* ally = dynamic_cast<StandingAllyPoolable*>(p)) ally->ChangeMesh(look);
      Step(1);
      for (StandardPoolable* p : lent)
        if (auto* ally = dynamic_cast<StandingAllyPoolable*>(p))
          if (Attacker* fighter = ally->attacker.Get()) fighter->TakeDamage(fighter->health + 1);
      Step(1);  // fallen: their bones are bodies with joints
      if (look == 0) break;
      for (StandardPoolable* p : lent) p->Dispose();
      lendAll();
    }
    // And a dozen counters, each over every ally of a platform (the three groups land under one
    // counter): their callbacks' room grows here.
    const std::vector<Ref<StandardPoolable>> group(lent.begin(), lent.end());
    std::vector<StandardPoolable*> counters;  // and effects
    for (int i = 0; i < 12; ++i)
      if (auto* counter = dynamic_cast<AllyCounterPoolable*>(pools->Request("AllyCounter"))) {
        counter->SetAllies(group);
        counters.push_back(counter);
      }
    // Twice as many die effects as allies and enemies: every figure shows one when it goes back,
    // and the clearing's burst comes while the fight's last ones still play.
    for (int i = 0; i < 2200; ++i)
      if (StandardPoolable* effect = pools->Request("HitEffect")) counters.push_back(effect);
    Step(1);
    for (StandardPoolable* p : counters) p->Dispose();
    for (StandardPoolable* p : lent) p->Dispose();
    Step(2);
    const PlatformController* first = player->GetActivePlatform();
    if (!FireGroups()) return false;
    for (int i = 0; i < 3600 && player->GetActivePlatform() == first; ++i) Step(1);
    if (player->GetActivePlatform() == first) return false;
    Step(600);  // the helicopter settles at the next platform
    return FireGroups();
  }
};

// CPU time of the calling thread: the renderer's own share of a frame, apart from its wait for
// the rasterizer's threads.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Draws each frame as the game's window does: from inside World::Step, after the cameras and
// before the GUI, with the input's screen at the window's size (the cameras' field of view
// follows its shape); the picture is resolved after the GUI, waited for and shown.
class DrawingBackend final : public FrameBackend {
 public:
  explicit DrawingBackend(GlRenderer& renderer) : renderer_(renderer) {}
  void PollInput(Input& input) override { input.SetScreenSize({kWidth, kHeight}); }
  void Render(World& world) override {
    if (!drawing) return;
    cpuStart_ = ThreadCpuMs();
    start_ = std::chrono::steady_clock::now();
    renderer_.Render(world.Graphics(), world.Cameras().View(), {kWidth, kHeight});
  }
  void EndGui() override {
    if (!drawing) return;
    renderer_.Resolve();
    glFinish();
    bench::OffscreenWindow(kWidth, kHeight).Present();
    drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                 .count();
    drawCpuMs = ThreadCpuMs() - cpuStart_;
  }
  bool drawing = false;  // off while the warm-up plays, which is not timed
  double drawMs = 0;     // the last frame's drawing and its wait
  double drawCpuMs = 0;  // the drawing thread's own work in it

 private:
  GlRenderer& renderer_;
  double cpuStart_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// 600 frames of the fight; with a renderer, each frame is also drawn (and waited for) at the
// game's size, as a windowed run would draw it.
void TimeFight(benchmark::State& state, int groups, int enemies, GlRenderer* renderer) {
  WorstPlatform s;
  s.groups = groups;
  s.enemies = enemies;
  // The window's screen from the first frame on; drawn once the timed frames start.
  std::unique_ptr<DrawingBackend> drawing;
  if (renderer) {
    drawing = std::make_unique<DrawingBackend>(*renderer);
    s.world.SetBackend(drawing.get());
  }
  if (!s.Build()) {
    state.SkipWithError("the platform could not be built");
    return;
  }
  if (drawing) drawing->drawing = true;
  std::vector<double> ms;
  std::vector<double> physicsMs;  // each frame's physics step, for the worst frames' list
  std::vector<double> fightMs;    // frames with allies or enemies still on the platform
  std::vector<double> drawMs;     // of those, the drawing and its wait
  std::vector<double> drawCpuMs;  // and the drawing thread's own work in it
  ms.reserve(600);
  physicsMs.reserve(600);
  drawMs.reserve(600);
  fightMs.reserve(600);
  long long fightAllocations = 0;
  int drawCalls = 0;
  long long triangles = 0;
  int instances = 0, particles = 0;
  double worstLanding = 0, worstOther = 0, worstCpu = 0;
  double fightPhysicsMs = 0, fightTotalMs = 0;  // the physics step's share of the fight frames
  int worstCpuFrame = -1;
  // Effects asked for by the fight (the mixer caps what is heard), per frame.
  long long sounds = 0, fightSounds = 0, mostSounds = 0;
  s.world.Audio().SetObserver([&sounds](std::string_view) { ++sounds; });
  const long long allocationsBefore = bench::allocations.load();
  for (auto _ : state) {
    ms.clear();
    physicsMs.clear();
    fightMs.clear();
    drawMs.clear();
    for (int f = 0; f < 600; ++f) {
      const bool fighting = s.player->currentAlly > 0 || s.platform->enemyCount > 0;
      const int alliesBefore = s.player->currentAlly;
      const long long allocationsAtStart = bench::allocations.load();
      sounds = 0;
      const double cpuStart = ThreadCpuMs();
      const auto start = std::chrono::steady_clock::now();
      s.world.Step(kDt);
      if (renderer) {
        drawCalls = std::max(drawCalls, renderer->Stats().drawCalls);
        triangles = std::max(triangles, renderer->Stats().triangles);
        if (f == 150) {  // mid-fight
          // SKYDROP_BENCH_SHOT=PREFIX saves this frame as PREFIX-<groups>x<enemies>.png, to look
          // at.
          if (const char* shot = std::getenv("SKYDROP_BENCH_SHOT")) {
            std::string error;
            const std::string path = std::string(shot) + "-" + std::to_string(groups) + "x" +
                                     std::to_string(enemies) + ".png";
            if (!bench::OffscreenWindow(kWidth, kHeight).SaveScreenshot(path, error))
              std::fprintf(stderr, "bench: no screenshot: %s\n", error.c_str());
          }
          state.counters["triangles_mid_fight"] = static_cast<double>(renderer->Stats().triangles);
          state.counters["instances_mid_fight"] = renderer->Stats().instances;
          state.counters["particles_mid_fight"] = renderer->Stats().particles;
        }
        instances = std::max(instances, renderer->Stats().instances);
        particles = std::max(particles, renderer->Stats().particles);
        if (fighting) drawCpuMs.push_back(drawing->drawCpuMs);
        if (fighting) drawMs.push_back(drawing->drawMs);
      }
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      physicsMs.push_back(s.world.Physics().LastStepMs());
      // On a shared machine a frame can wait for a core; its own work is the thread's CPU time.
      if (!renderer && ThreadCpuMs() - cpuStart > worstCpu) {
        worstCpu = ThreadCpuMs() - cpuStart;
        worstCpuFrame = f;
      }
      // A group's landing turns all its flying figures into standing ones in one frame.
      if (s.player->currentAlly > alliesBefore)
        worstLanding = std::max(worstLanding, ms.back());
      else
        worstOther = std::max(worstOther, ms.back());
      if (fighting) {
        fightPhysicsMs += s.world.Physics().LastStepMs();
        fightTotalMs += ms.back();
        fightMs.push_back(ms.back());
        fightAllocations += bench::allocations.load() - allocationsAtStart;
        fightSounds += sounds;
        mostSounds = std::max(mostSounds, sounds);
      }
    }
  }
  const double frames = 600.0 * static_cast<double>(state.iterations());
  // SKYDROP_BENCH_WORST=N prints the N worst frames of the last run, to see which they are.
  if (const char* worst = std::getenv("SKYDROP_BENCH_WORST")) {
    std::vector<int> order(ms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&ms](int a, int b) { return ms[a] > ms[b]; });
    const size_t n = std::min(order.size(), static_cast<size_t>(std::max(0, std::atoi(worst))));
    for (size_t i = 0; i < n; ++i)
      std::fprintf(stderr, "bench: frame %d %.3f ms (physics %.3f)\n", order[i],
                   ms[static_cast<size_t>(order[i])], physicsMs[static_cast<size_t>(order[i])]);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ms"] = sorted[sorted.size() / 2];
  state.counters["worst_ms"] = sorted.back();
  state.counters["worst_landing_ms"] = worstLanding;
  state.counters["worst_other_ms"] = worstOther;
  if (!renderer) {
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["worst_cpu_frame"] = worstCpuFrame;
  }
  std::sort(fightMs.begin(), fightMs.end());
  state.counters["fight_frames"] = static_cast<double>(fightMs.size());
  if (!renderer)
    state.counters["fight_physics_share"] = fightTotalMs > 0 ? fightPhysicsMs / fightTotalMs : 0;
  state.counters["fight_median_ms"] = fightMs.empty() ? 0 : fightMs[fightMs.size() / 2];
  if (renderer) {
    std::sort(drawMs.begin(), drawMs.end());
    state.counters["fight_draw_median_ms"] = drawMs.empty() ? 0 : drawMs[drawMs.size() / 2];
    std::sort(drawCpuMs.begin(), drawCpuMs.end());
    state.counters["fight_draw_thread_cpu_ms"] =
        drawCpuMs.empty() ? 0 : drawCpuMs[drawCpuMs.size() / 2];
    state.counters["max_draw_calls"] = drawCalls;
    state.counters["max_triangles"] = static_cast<double>(triangles);
    state.counters["max_instances"] = instances;
    state.counters["max_particles"] = particles;
  } else {
    // The driver allocates as it pleases; counted headless only. The frames after the fight
    // include the move to the next platform, whose new group is built from its template: the
    // allocations of the fight itself are the first figure.
    state.counters["fight_allocs_per_frame"] =
        fightMs.empty() ? 0 : static_cast<double>(fightAllocations) / fightMs.size();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - allocationsBefore) / frames;
  }
  state.counters["fight_sounds_per_frame"] =
      fightMs.empty() ? 0 : static_cast<double>(fightSounds) / fightMs.size();
  state.counters["most_sounds_in_a_frame"] = static_cast<double>(mostSounds);
  state.counters["allies_in_play"] = s.player->currentAlly;
  state.counters["enemies_left"] = s.platform->enemyCount;
}

void BM_WorstPlatformFrame(benchmark::State& state) {
  TimeFight(state, 3, 100, nullptr);
}
BENCHMARK(BM_WorstPlatformFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same drawn by the software renderer, and a single group of 300 against a shipped stage's
// count of enemies (which must hold 60 frames a second there).
void BM_FightWindowed(benchmark::State& state) {
  auto renderer = bench::OffscreenRenderer(state, kWidth, kHeight);
  if (!renderer) return;
  // The renderer draws straight to the window unless told otherwise: SKYDROP_BENCH_MSAA=N draws
  // with N samples per pixel (the window's 4, or what its dynamic resolution drops to) and
  // SKYDROP_BENCH_SCALE=S at a share S of each side, to see what the pixels cost.
  if (const char* msaa = std::getenv("SKYDROP_BENCH_MSAA"))
    state.counters["samples"] = renderer->SetSamples(std::atoi(msaa), {kWidth, kHeight});
  if (const char* scale = std::getenv("SKYDROP_BENCH_SCALE"))
    renderer->SetScale(static_cast<float>(std::atof(scale)));
  TimeFight(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
            renderer.get());
}
BENCHMARK(BM_FightWindowed)
    ->ArgNames({"groups", "enemies"})
    ->Args({3, 100})
    ->Args({1, 15})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
