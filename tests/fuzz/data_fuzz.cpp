// A whole data folder from one input: the input is a small text archive of files, each starting
// with a line "@@ <path>" and running to the next such line, e.g.
//   @@ build.json
//   {"scenes": ["S"]}
//   @@ scenes/S.json
//   {"objects": []}
// The folder is checked, then loaded as the game loads it: scene 0 is entered and a few frames
// run, since some faults (the GUI pass, pools, particles) only show in a frame.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame_backend.h"
#include "engine/game_data.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/world.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = "@@ ";
constexpr size_t kMaxEntries = 64;
constexpr int kFrames = 12;

// A path the harness may write: relative, at most four parts, none empty, "." or "..".
bool SafePath(std::string_view path) {
  if (path.empty() || path.size() > 128 || path.front() == '/') return false;
  int parts = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || ++parts > 4) return false;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
    start = end + 1;
  }
  return true;
}

struct Entry {
  std::string_view path, content;
};

std::vector<Entry> Unpack(std::string_view input) {
  std::vector<Entry> entries;
  size_t at = input.starts_with(kMarker) ? 0 : input.find("\n@@ ");
  if (at == std::string_view::npos) return entries;
  if (at != 0) ++at;
  while (at != std::string_view::npos && entries.size() < kMaxEntries) {
    const size_t pathStart = at + kMarker.size();
    const size_t lineEnd = input.find('\n', pathStart);
    const std::string_view path =
        input.substr(pathStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                  : lineEnd - pathStart);
    if (lineEnd == std::string_view::npos) {
      entries.push_back({path, {}});
      break;
    }
    const size_t next = input.find("\n@@ ", lineEnd);
    const size_t contentEnd = next == std::string_view::npos ? input.size() : next;
    entries.push_back({path, input.substr(lineEnd + 1, contentEnd - lineEnd - 1)});
    at = next == std::string_view::npos ? next : next + 1;
  }
  return entries;
}

// A tap in the middle of the screen (a start button) and then a drag and release (aiming and
// firing), so the frames also run the handlers that input reaches.
class Taps final : public sky::FrameBackend {
 public:
  void PollInput(sky::Input& input) override {
    using sky::PointerEventType;
    switch (++frame_) {
      case 3:
        input.Feed({PointerEventType::Down, {360, 640}});
        break;
      case 4:
        input.Feed({PointerEventType::Up, {360, 640}});
        break;
      case 7:
        input.Feed({PointerEventType::Down, {360, 900}});
        break;
      case 8:
        input.Feed({PointerEventType::Move, {200, 700}});
        break;
      case 10:
        input.Feed({PointerEventType::Up, {200, 700}});
        break;
      default:
        break;
    }
  }

 private:
  int frame_ = 0;
};

// One folder per process, emptied for each input; /dev/shm keeps the writes off the disk.
const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("skydrop-data-fuzz-" + std::to_string(::getpid()));
  }();
  static const bool cleanup = std::atexit([] {
                                std::error_code ec;
                                fs::remove_all(root, ec);
                              }) == 0;
  (void)cleanup;
  return root;
}

}  // namespace

// Most byte-level mutations break the JSON, so half of the mutations parse one file of the
// archive and change one value in it (a number to an extreme, a string to another one found in
// the file, an element or key dropped or doubled, a value of another type), keeping it JSON.
namespace {

void Collect(nlohmann::json& value, std::vector<nlohmann::json*>& all, int depth) {
  all.push_back(&value);
  if (depth > 64 || !value.is_structured()) return;
  for (auto& child : value) Collect(child, all, depth + 1);
}

void MutateValue(nlohmann::json& doc, std::minstd_rand& rng) {
  std::vector<nlohmann::json*> all;
  Collect(doc, all, 0);
  std::vector<const nlohmann::json*> strings;
  for (const nlohmann::json* v : all)
    if (v->is_string()) strings.push_back(v);
  nlohmann::json& v = *all[rng() % all.size()];
  static const double kNumbers[] = {0,    -1,        1,          0.5,         1e-30,
                                    1e38, 100000000, 2147483647, -2147483648, 4294967296.0};
  switch (rng() % 4) {
    case 0:  // a number
      if (v.is_number() && rng() % 2) {
        v = v.get<double>() * (rng() % 2 ? -1 : 10);
      } else {
        const double n = kNumbers[rng() % std::size(kNumbers)];
        const bool whole = std::abs(n) < 1e15 && std::trunc(n) == n;
        v = whole ? nlohmann::json(static_cast<int64_t>(n)) : nlohmann::json(n);
      }
      break;
    case 1:  // a string from elsewhere in the file
      if (!strings.empty()) v = *strings[rng() % strings.size()];
      break;
    case 2:  // one element or key fewer or doubled
      if (v.is_array() && !v.empty()) {
        const size_t i = rng() % v.size();
        if (rng() % 2)
          v.erase(i);
        else
          v.push_back(v[i]);
      } else if (v.is_object() && !v.empty()) {
        auto it = v.begin();
        std::advance(it, rng() % v.size());
        v.erase(it);
      }
      break;
    default: {  // a value of another kind
      static const char* kValues[] = {"null",   "true",          "[]", "{}", "\"\"",
                                      "[0, 0]", "[1e-30, 1e-30]"};
      v = nlohmann::json::parse(kValues[rng() % std::size(kValues)]);
      break;
    }
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  std::minstd_rand rng(seed);
  std::vector<Entry> entries = Unpack({reinterpret_cast<const char*>(data), size});
  if (entries.empty() || rng() % 2) return LLVMFuzzerMutate(data, size, maxSize);
  const size_t pick = rng() % entries.size();
  nlohmann::json doc = nlohmann::json::parse(entries[pick].content, nullptr, false);
  if (doc.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
  MutateValue(doc, rng);
  const std::string changed = doc.dump();
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    out += kMarker;
    out += entries[i].path;
    out += '\n';
    out += i == pick ? std::string_view(changed) : entries[i].content;
    out += '\n';
  }
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = Root();
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root, ec);
  for (const Entry& e : Unpack({reinterpret_cast<const char*>(data), size})) {
    if (!SafePath(e.path)) continue;
    const fs::path file = root / fs::path(e.path);
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(e.content.data(), static_cast<std::streamsize>(e.content.size()));
  }

  // SKYDROP_FUZZ_VERBOSE=1 says what became of a replayed input.
  static const bool verbose = std::getenv("SKYDROP_FUZZ_VERBOSE") != nullptr;
  const std::vector<sky::Problem> checked = sky::CheckData(root);
  if (verbose)
    for (const sky::Problem& p : checked) std::fprintf(stderr, "%s\n", p.ToString().c_str());

  // The game loads and enters scene 0 whatever the check said (a fault elsewhere in the folder
  // does not stop it); a folder the check passes must load and enter.
  sky::World world;
  world.Log().SetQuiet(!verbose);
  std::vector<sky::Problem> problems;
  std::unique_ptr<sky::Assets> assets = sky::LoadGameData(world, root, problems);
  if (checked.empty() && (!assets || !problems.empty())) {
    std::fprintf(stderr, "data passed the check but did not load: %s\n",
                 problems.empty() ? "no assets" : problems[0].ToString().c_str());
    std::abort();
  }
  if (!assets) return 0;
  world.Scenes().SetSource(assets.get());
  world.Input().SetScreenSize({720, 1280});
  Taps taps;
  world.SetBackend(&taps);
  if (!world.Scenes().LoadNow(0)) {
    if (checked.empty()) {
      std::fprintf(stderr, "data passed the check but scene 0 could not be entered\n");
      std::abort();
    }
    world.SetBackend(nullptr);
    return 0;
  }
  for (int i = 0; i < kFrames; ++i) world.Step(1.0f / 60);
  world.SetBackend(nullptr);
  if (verbose) std::fprintf(stderr, "entered scene 0 and ran %d frames\n", kFrames);
  return 0;
}
