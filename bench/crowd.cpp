// The crowd-fight workload: allies seek the nearest enemy, walk to it and strike; enemies stand
// and strike back; every strike finds its victim through a sphere query of the engine's physics.
// Prints one line per size, the median of the runs by time.
//
//   crowd [--sizes 100:30,1000:300,5000:1500] [--runs 3]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "crowd_placement.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/nearest_grid.h"
#include "engine/world.h"

namespace sky::crowd {
namespace {

constexpr float kDt = 1.0f / 60;
// At 60 steps a second this is ten simulated seconds, whatever time the steps really take.
constexpr int kFrames = 600;
constexpr int kCooldownFrames = 30;
constexpr int kHealth = 100;
// With 100 health a figure falls to the tenth strike; a lone attacker striking every 30 frames
// needs 270 frames from its first strike to its last.
constexpr int kDamage = 10;
constexpr float kReach = 1.0f;
constexpr float kSpeed = 5.0f;
// Bit values 1 and 2, as the workload numbers them.
constexpr int kAllyLayer = 0;
constexpr int kEnemyLayer = 1;

class Figure;

struct Tally {
  int frame = 0;
  // The living enemies, where allies claim the nearest; a dead one leaves it at once.
  NearestGrid<Figure*> enemies;
  int alliesAlive = 0;
  int enemiesAlive = 0;
  int64_t strikesByAllies = 0;
  int64_t strikesByEnemies = 0;
};

class Figure : public Component {
 public:
  bool ally = false;
  int health = kHealth;
  int nextStrike = 0;
  Ref<Figure> target;
  NearestGrid<Figure*>::Slot slot = NearestGrid<Figure*>::kNone;  // an enemy's, in the grid
  Tally* tally = nullptr;

  bool Living() const { return health > 0; }

  void OnUpdate() override {
    // Health can run out before this figure's own update comes in the same step; it must not
    // strike after that.
    if (!Living()) return;
    if (ally) {
      StepAlly();
    } else if (tally->frame >= nextStrike) {
      Strike(1u << kAllyLayer, tally->strikesByEnemies);
    }
  }

 private:
  static Figure* FigureOf(const Collider* c) { return c->Object().GetComponent<Figure>(); }

  void StepAlly() {
    Figure* t = target.Get();
    // A target is kept until it is gone or has no health left, even if another enemy comes nearer,
    // so the unbounded search runs only on a new claim.
    if (!t || !t->Living()) {
      t = ClaimNearest();
      target = t;
      if (!t) return;
    }
    Vec3 p = Object().Position();
    const Vec3 goal = t->Object().Position();
    float d = glm::distance(p, goal);
    if (d > kReach) {
      // The division gives a unit direction and cannot be by zero, since d is above kReach here.
      // One step covers 5/60, about 0.083.
      p += (goal - p) / d * std::min(kSpeed * kDt, d);
      Object().SetPosition(p);
      // Measured again so that an ally arriving in this frame can strike in it: from 1.05 it moves
      // to about 0.97, which is within reach.
      d = glm::distance(p, goal);
    }
    if (d <= kReach && tally->frame >= nextStrike)
      Strike(1u << kEnemyLayer, tally->strikesByAllies);
  }

  // Enemies never move, so the grid holds them where they stand.
  Figure* ClaimNearest() {
    const auto nearest = tally->enemies.Nearest(Object().Position());
    return nearest == NearestGrid<Figure*>::kNone ? nullptr : tally->enemies.Item(nearest);
  }

  // The first living hit in the query's order; the query stops there.
  void Strike(uint32_t mask, int64_t& strikes) {
    Collider* hit =
        Physics().FirstOverlap(Object().Position(), kReach, mask, [](const Collider& c) {
          const Figure* f = FigureOf(&c);
          return f && f->Living();
        });
    if (!hit) return;
    Figure* victim = FigureOf(hit);
    victim->health -= kDamage;
    ++strikes;
    if (!victim->Living()) {
      --(victim->ally ? tally->alliesAlive : tally->enemiesAlive);
      if (!victim->ally) tally->enemies.Remove(victim->slot);
      Destroy(victim->Object());
    }
    nextStrike = tally->frame + kCooldownFrames;
  }
};

// Goes through a pipe as raw bytes from the child process, so it must hold plain values only: no
// strings, vectors or pointers.
struct Result {
  double msPerFrame = 0;
  int survivorsAllies = 0;
  int survivorsEnemies = 0;
  double rssMb = 0;
  int64_t strikesByAllies = 0;
  int64_t strikesByEnemies = 0;
};

Result RunOnce(int allies, int enemies) {
  World world;
  Layers layers;
  layers.SetName(kAllyLayer, "Ally");
  layers.SetName(kEnemyLayer, "Enemy");
  layers.SetCollision(kAllyLayer, kAllyLayer, false);
  layers.SetCollision(kAllyLayer, kEnemyLayer, false);
  layers.SetCollision(kEnemyLayer, kEnemyLayer, false);
  world.Physics().SetLayers(layers);

  Tally tally;
  tally.alliesAlive = allies;
  tally.enemiesAlive = enemies;
  const Placement placement = PlaceCrowd(allies, enemies);
  auto make = [&](Vec3 position, bool ally, int index) {
    SceneObject& o = world.Scene().CreateObject((ally ? "Ally" : "Enemy") + std::to_string(index));
    o.SetLayer(ally ? kAllyLayer : kEnemyLayer);
    o.SetPosition(position);
    // The figure first: every query hit looks it up by type.
    Figure& f = o.AddComponent<Figure>();
    f.ally = ally;
    f.tally = &tally;
    o.AddComponent<SphereCollider>().radius = 0.5f;
    if (!ally) f.slot = tally.enemies.Add(&f, position);
  };
  // Update order is creation order: allies first, as the rules want.
  for (int i = 0; i < allies; ++i) make(placement.allies[static_cast<size_t>(i)], true, i);
  for (int i = 0; i < enemies; ++i) make(placement.enemies[static_cast<size_t>(i)], false, i);

  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    tally.frame = f;
    world.Step(kDt);
  }
  const auto end = std::chrono::steady_clock::now();

  Result r;
  r.msPerFrame = std::chrono::duration<double, std::milli>(end - start).count() / kFrames;
  r.survivorsAllies = tally.alliesAlive;
  r.survivorsEnemies = tally.enemiesAlive;
  r.strikesByAllies = tally.strikesByAllies;
  r.strikesByEnemies = tally.strikesByEnemies;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  r.rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return r;
}

// Each run in its own process, so the peak RSS is that run's alone.
bool RunIsolated(int allies, int enemies, Result& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    const Result r = RunOnce(allies, enemies);
    const ssize_t written = write(fds[1], &r, sizeof r);
    // Leaves without flushing stdio buffers inherited from the parent, which would print their
    // text twice.
    _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  // The parent must drop its own write end, or the read below would wait forever if the child died
  // before writing.
  close(fds[1]);
  const ssize_t got = read(fds[0], &out, sizeof out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Size {
  int allies;
  int enemies;
};

// Reads "100:30,1000:300" into two sizes. False on a malformed or negative item, and out may then
// hold the items before it.
bool ParseSizes(const std::string& text, std::vector<Size>& out) {
  out.clear();
  size_t at = 0;
  // The bound includes the end of the text, so a trailing comma or an empty text yields an empty
  // item, which is refused.
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    int a = 0, e = 0;
    char tail = 0;
    // The extra %c catches leftovers: "100:30x" converts three values instead of two and is
    // refused.
    if (std::sscanf(item.c_str(), "%d:%d%c", &a, &e, &tail) != 2 || a < 0 || e < 0) return false;
    out.push_back({a, e});
    at = comma + 1;
  }
  return !out.empty();
}

int Main(int argc, char** argv) {
  std::vector<Size> sizes = {{100, 30}, {1000, 300}, {5000, 1500}};
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sizes" && i + 1 < argc) {
      if (!ParseSizes(argv[++i], sizes)) {
        std::fprintf(stderr, "crowd: --sizes wants A:E[,A:E...], e.g. 100:30,1000:300\n");
        return 2;
      }
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      // Also refuses text that is not a number, for which atoi gives 0.
      if (runs < 1) {
        std::fprintf(stderr, "crowd: --runs wants a positive count\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: crowd [--sizes 100:30,1000:300] [--runs 3]\n");
      return 2;
    }
  }
  for (const Size& size : sizes) {
    std::vector<Result> results;
    for (int run = 0; run < runs; ++run) {
      Result r;
      if (!RunIsolated(size.allies, size.enemies, r)) {
        std::fprintf(stderr, "crowd: run %d of A=%d E=%d failed\n", run, size.allies, size.enemies);
        return 1;
      }
      results.push_back(r);
    }
    // Every run starts from the same placement, so survivors and strikes are compared; a
    // difference is reported but does not stop the program.
    for (const Result& r : results)
      if (r.survivorsAllies != results[0].survivorsAllies ||
          r.survivorsEnemies != results[0].survivorsEnemies ||
          r.strikesByAllies != results[0].strikesByAllies ||
          r.strikesByEnemies != results[0].strikesByEnemies)
        std::fprintf(stderr, "crowd: outcomes differ between runs of A=%d E=%d\n", size.allies,
                     size.enemies);
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.msPerFrame < b.msPerFrame; });
    // For 3 runs this is index 1; for an even count it is the slower of the middle two. All
    // printed figures come from this one run.
    const Result& m = results[results.size() / 2];
    std::printf(
        "skydrop A=%d E=%d frames=%d ms_per_frame=%.4f survivors_allies=%d survivors_enemies=%d "
        "rss_mb=%.1f strikes_by_allies=%lld strikes_by_enemies=%lld\n",
        size.allies, size.enemies, kFrames, m.msPerFrame, m.survivorsAllies, m.survivorsEnemies,
        m.rssMb, static_cast<long long>(m.strikesByAllies),
        static_cast<long long>(m.strikesByEnemies));
    // Shows each line at once even when piped, and leaves the buffer empty before the next fork.
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace sky::crowd

int main(int argc, char** argv) {
  return sky::crowd::Main(argc, argv);
}
