// The checked JSON reader against the library's own parser: the largest shipped data file and an
// input script near its size limit.
#include "engine/services/json_text.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sky {
namespace {

// Copies the stream's buffer into a string; a file that did not open gives an empty one.
std::string DataFile() {
  std::ifstream in(std::string(SKYDROP_DATA_DIR) + "/templates/StageCanvas.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// About 7 MB of taps.
std::string LongScript() {
  std::string text = "[";
  for (int i = 0; i < 150000; ++i) {
    // The comma goes before each tap but the first, since JSON allows none after the last.
    if (i) text += ',';
    text += R"({"frame": )";
    text += std::to_string(i);
    text += R"(, "type": "down", "x": 360.5, "y": 640.25})";
  }
  return text + "]";
}

void LibraryParse(benchmark::State& state, const std::string& text) {
  // Each pass also pays for freeing the parsed tree, a temporary that dies with the statement.
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void CheckedParse(benchmark::State& state, const std::string& text) {
  const JsonLimits limits{16u << 20, 64};
  for (auto _ : state) {
    // Declared inside the loop so that each pass starts empty and its destruction is timed, as in
    // LibraryParse.
    nlohmann::json out;
    std::string error;
    if (!ParseJson(text, out, error, limits)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The text argument is built as the benchmark function is called, before its timed loop, so
// reading the file is not measured.
BENCHMARK_CAPTURE(LibraryParse, data_file, DataFile());
BENCHMARK_CAPTURE(CheckedParse, data_file, DataFile());
BENCHMARK_CAPTURE(LibraryParse, input_script, LongScript())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CheckedParse, input_script, LongScript())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
