// Settings store figures: the cost of an outbox append while the outbox is filling and once it is
// full (each append then also drops the oldest event), in memory and on a file, and of a batch of
// three keys against three single writes on a file, and of a level step read inside its write
// against one read outside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/log.h"
#include "engine/services/settings_store.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// A fresh store file in a folder of its own, removed with it.
struct BenchStore {
  fs::path dir = fs::temp_directory_path() / ("skydrop-bench-settings-" + std::to_string(getpid()));
  Log log;
  std::unique_ptr<SettingsStore> store;
  explicit BenchStore(bool onFile) {
    log.SetQuiet(true);
    fs::remove_all(dir);
    store = SettingsStore::Open(onFile ? (dir / "settings.db").string() : ":memory:", log);
  }
  ~BenchStore() {
    store.reset();
    fs::remove_all(dir);
  }
};

// Arguments: on a file (0/1), events already in the outbox.
void BM_AppendOutbox(benchmark::State& state) {
  BenchStore b(state.range(0) != 0);
  for (int i = 0; i < state.range(1); ++i) b.store->AppendOutbox("social", R"({"name":"x"})");
  for (auto _ : state) b.store->AppendOutbox("social", R"({"name":"level_passed"})");
}
BENCHMARK(BM_AppendOutbox)
    ->Args({0, 0})
    ->Args({0, SettingsStore::kOutboxLimit})
    ->Args({1, 0})
    ->Args({1, SettingsStore::kOutboxLimit});

void BM_ThreeSingleWrites(benchmark::State& state) {
  BenchStore b(true);
  int i = 0;
  for (auto _ : state) {
    b.store->SetInt("n_cumulativeStages", ++i);
    b.store->SetInt("n_randomStages", 1);
    b.store->SetInt("n_lastPlayedStage", i % 7);
  }
}
BENCHMARK(BM_ThreeSingleWrites);

void BM_ThreeWritesInABatch(benchmark::State& state) {
  BenchStore b(true);
  int i = 0;
  for (auto _ : state) {
    SettingsStore::Batch batch(*b.store);
    batch.SetInt("n_cumulativeStages", ++i);
    batch.SetInt("n_randomStages", 1);
    batch.SetInt("n_lastPlayedStage", i % 7);
    batch.Commit();
  }
}
BENCHMARK(BM_ThreeWritesInABatch);

// A level step as the game takes it: the counter read and raised inside the write transaction,
// next to the same step read outside it and written as plain values.
void BM_StepReadInsideTheWrite(benchmark::State& state) {
  BenchStore b(true);
  int i = 0;
  for (auto _ : state) {
    SettingsStore::Batch batch(*b.store);
    batch.AddInt("n_cumulativeStages", 1, 1);
    batch.SetInt("n_lastPlayedStage", ++i % 7);
    batch.Commit();
  }
}
BENCHMARK(BM_StepReadInsideTheWrite);

void BM_StepReadOutsideTheWrite(benchmark::State& state) {
  BenchStore b(true);
  int i = 0;
  for (auto _ : state) {
    const int passed = b.store->GetInt("n_cumulativeStages", 1);
    SettingsStore::Batch batch(*b.store);
    batch.SetInt("n_cumulativeStages", passed + 1);
    batch.SetInt("n_lastPlayedStage", ++i % 7);
    batch.Commit();
  }
}
BENCHMARK(BM_StepReadOutsideTheWrite);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
