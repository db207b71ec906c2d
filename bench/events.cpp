// Event figures: the cost of one raise over method and bound subscribers, and the heap
// allocations per raise, which should be none.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/scene/event.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace sky {
namespace {

class Counter : public Component {
 public:
  int hits = 0;
  void OnHit(int damage) { hits += damage; }
  // With Raise(1) this adds 2 when from is non-null: the damage plus one for the bound argument.
  void OnBoundHit(Counter* from, int damage) { hits += damage + (from ? 1 : 0); }
};

void BM_RaiseMixedSubscribers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  Event<int> hit;
  for (int i = 0; i < count; ++i) {
    Counter& c = world.CreateObject("c").AddComponent<Counter>();
    // The remainder spreads the subscribers evenly over three ways to subscribe: a count of 3
    // gives one of each, 300 gives 100 of each.
    switch (i % 3) {
      case 0:
        hit.Subscribe(&c, &Counter::OnHit);
        break;
      case 1:
        hit.Subscribe(&c, &Counter::OnBoundHit, &c);
        break;
      default: {
        Ref<Counter> self(c);
        hit.Bind(&c, [self](int damage) { self->hits += damage; });
        break;
      }
    }
  }
  // Subscribing is finished by here, so its allocations stay out of the figure.
  const double allocsPerRaise = bench::TimedFrames(state, [&] { hit.Raise(1); });
  state.counters["subscribers"] = static_cast<double>(hit.SubscriberCount());
  // kIsRate with kInvert gives elapsed time divided by raises times subscribers: 1,000 raises to
  // 300 subscribers in 3 ms come to 10 ns each.
  state.counters["ns_per_subscriber"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_raise"] = allocsPerRaise;
}
BENCHMARK(BM_RaiseMixedSubscribers)->Arg(3)->Arg(300);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
