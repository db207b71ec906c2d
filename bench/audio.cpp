// Sound figures: the mixer's cost for one 16.7 ms block (800 frames at 48 kHz) with the pool of
// 32 voices full and the music playing, and in an ordinary moment; the allocations per frame of
// Play and EndFrame; and the start-up cost of synthesising the effects.
#include "engine/audio/audio.h"

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/audio/mixer.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;
const char* const kLong[] = {"boss_roar",    "boss_death", "success",   "death",
                             "boss_convert", "gate_bad",   "try_again", "spike"};

void BM_MixerBlockFullPool(benchmark::State& state) {
  Audio audio;
  audio.RenderInto({});  // pulled here, as by the device
  Mixer& mixer = *audio.MixerForTests();
  static float block[2 * 800];
  mixer.SetMusic(true);
  int n = 0;
  auto fill = [&] {
    // New starts take the quietest voices, so the pool stays full of long effects.
    for (int i = 0; i < 8; ++i) mixer.Play({static_cast<uint16_t>(n++ % 14), 0.8f, 1.03f, 0});
  };
  for (int i = 0; i < 8; ++i) {
    fill();
    mixer.Render(block, 800);
  }
  int fewest = Mixer::kVoices;
  const double allocs = bench::TimedFrames(state, [&] {
    fill();
    mixer.Render(block, 800);
    fewest = std::min(fewest, mixer.ActiveVoices());
    benchmark::DoNotOptimize(block);
  });
  state.counters["fewest_voices"] = fewest;
  state.counters["allocs_per_block"] = allocs;
}
BENCHMARK(BM_MixerBlockFullPool)->Unit(benchmark::kMicrosecond);

// Opening an output synthesises every effect once: the start-up cost of sound.
void BM_OpenOutput(benchmark::State& state) {
  for (auto _ : state) {
    Audio audio;
    audio.RenderInto({});
    benchmark::DoNotOptimize(audio.MixerForTests());
  }
}
BENCHMARK(BM_OpenOutput)->Unit(benchmark::kMillisecond);

// A busy but ordinary moment: six effects at a time at their own levels, the music under them.
void BM_MixerBlockTypical(benchmark::State& state) {
  Audio audio;
  audio.RenderInto({});
  Mixer& mixer = *audio.MixerForTests();
  static float block[2 * 800];
  mixer.SetMusic(true);
  int n = 0;
  const double allocs = bench::TimedFrames(state, [&] {
    if (mixer.ActiveVoices() < 6) mixer.Play({static_cast<uint16_t>(n++ % 14), 0.7f, 1, 0});
    mixer.Render(block, 800);
    benchmark::DoNotOptimize(block);
  });
  state.counters["voices"] = mixer.ActiveVoices();
  state.counters["allocs_per_block"] = allocs;
}
BENCHMARK(BM_MixerBlockTypical)->Unit(benchmark::kMicrosecond);

// A frame of the game's worst case: the caps' worth of starts, then EndFrame rendering the
// frame's samples into a file-like sink; and the same with no output (a headless run).
void BM_PlayAndEndFrame(benchmark::State& state) {
  const bool output = state.range(0) != 0;
  Audio audio(9);
  int observed = 0;
  audio.SetObserver([&](std::string_view) { ++observed; });
  if (output)
    audio.RenderInto([](const float* s, int) {
      benchmark::DoNotOptimize(s);
      return true;
    });
  audio.StartMusic();
  int i = 0;
  auto frame = [&] {
    for (int k = 0; k < 8; ++k) audio.Play(kLong[(i + k) % 8], 0.9f, 0.1f);
    audio.Play("shot", 1, 0.1f);
    audio.Play("nope");
    audio.EndFrame(kDt);
    ++i;
  };
  for (int k = 0; k < 120; ++k) frame();
  state.counters["allocs_per_frame"] = bench::TimedFrames(state, frame);
  state.counters["voices"] = output ? audio.MixerForTests()->ActiveVoices() : 0;
  benchmark::DoNotOptimize(observed);
}
BENCHMARK(BM_PlayAndEndFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
