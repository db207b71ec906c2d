// The game played by its autoplay for many levels in one process, headless: prints, per level,
// the median and worst frame time, and at levels 10, 100 and 1,000 (or the last one) the resident
// memory now and at its peak and the heap in use, so a leak or a slow growth over a long session
// shows, and a growing heap (something kept) tells itself apart from resident memory the
// allocator holds.
//   build/bench/soak [--levels N] [--seed S]     (default 1000 levels, seed 3)
// Not a Google Benchmark: one long run is the measurement. Exits 1 if a level gets stuck.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/frame_backend.h"
#include "engine/game_data.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene_manager.h"
#include "engine/services/input.h"
#include "engine/world.h"
#include "playtest/autoplay.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// A headless frame: the game's screen size and the autoplay's pointer events, as the app feeds
// them without a window.
class SoakBackend final : public FrameBackend {
 public:
  void PollInput(Input& input) override {
    input.SetScreenSize({720, 1280});
    input.FeedQueued();
  }
};

// Kilobytes of the process's resident memory: now (VmRSS) and at its peak (VmHWM).
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

// Kilobytes the program holds from malloc: small blocks in the heap and large ones mapped apart.
size_t HeapInUseKb() {
  const struct mallinfo2 info = mallinfo2();
  return (info.uordblks + info.hblkhd) / 1024;
}

int Run(int levels, unsigned seed) {
  WorldOptions options;
  options.seed = seed;
  World world(options);
  SoakBackend backend;
  world.SetBackend(&backend);
  // The world lets go of the backend first: objects destroyed with it may still reach for it.
  struct Detach {
    World& world;
    ~Detach() { world.SetBackend(nullptr); }
  } detach{world};
  std::vector<Problem> problems;
  std::unique_ptr<Assets> assets = LoadGameData(world, SKYDROP_DATA_DIR, problems);
  if (!assets || !problems.empty()) {
    std::fprintf(stderr, "soak: the data did not load\n");
    return 2;
  }
  world.Scenes().SetSource(assets.get());
  if (!world.Scenes().LoadNow(1)) return 2;
  SceneObject& holder = world.Scene().CreateObject("Autoplay");
  world.Scenes().KeepAlive(holder);
  Autoplay& autoplay = holder.AddComponent<Autoplay>();
  autoplay.levels = levels;

  // Kept across levels, so the measurement adds little heap churn of its own to what it measures.
  std::vector<double> frameMs, sorted;
  frameMs.reserve(60 * 600);
  sorted.reserve(60 * 600);
  int reported = 0;
  std::printf("level  frames  median_ms  worst_ms\n");
  while (!world.StopCode()) {
    const auto start = std::chrono::steady_clock::now();
    world.Step(kDt);
    frameMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (autoplay.levelsPlayed == reported) continue;
    reported = autoplay.levelsPlayed;
    sorted.assign(frameMs.begin(), frameMs.end());
    std::sort(sorted.begin(), sorted.end());
    std::printf("%5d  %6zu  %9.3f  %8.3f\n", reported, sorted.size(), sorted[sorted.size() / 2],
                sorted.back());
    frameMs.clear();
    if (reported == 10 || reported == 100 || reported == 1000 || reported == levels)
      std::printf("memory at level %d: %ld kB resident, %ld kB peak, %zu kB heap in use\n",
                  reported, StatusKb("VmRSS:"), StatusKb("VmHWM:"), HeapInUseKb());
    std::fflush(stdout);
  }
  return *world.StopCode();
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
  int levels = 1000;
  unsigned seed = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--levels") == 0) levels = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  return sky::Run(std::max(levels, 1), seed);
}
