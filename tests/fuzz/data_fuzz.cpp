// A whole data folder from one input: the input is a small text archive of files, each starting
// with a line "@@ <path>" and running to the next such line, e.g.
//   @@ build.json
//   {"scenes": ["S"]}
//   @@ scenes/S.json
//   {"objects": []}
// The folder is checked; when the check finds nothing, it is loaded, scene 0 is entered and a
// few frames run, since some faults (the GUI pass, pools, particles) only show in a frame.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_data.h"
#include "platform/engine/world.h"
#include "platform/services/input.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = "@@ ";
constexpr size_t kMaxEntries = 64;
constexpr int kFrames = 8;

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

// One folder per process, emptied for each input; /dev/shm keeps the writes off the disk.
const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("skydrop-data-fuzz-" + std::to_string(::getpid()));
  }();
  return root;
}

}  // namespace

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
  if (!checked.empty()) return 0;

  sky::World world;
  std::vector<sky::Problem> problems;
  std::unique_ptr<sky::Assets> assets = sky::LoadGameData(world, root, problems);
  // The check and the load read the same files: a folder the check passes must load and enter.
  if (!assets || !problems.empty()) {
    std::fprintf(stderr, "data passed the check but did not load: %s\n",
                 problems.empty() ? "no assets" : problems[0].ToString().c_str());
    std::abort();
  }
  world.Scenes().SetSource(assets.get());
  world.Input().SetScreenSize({720, 1280});
  if (!world.Scenes().LoadNow(0)) {
    std::fprintf(stderr, "data passed the check but scene 0 could not be entered\n");
    std::abort();
  }
  for (int i = 0; i < kFrames; ++i) world.Step(1.0f / 60);
  if (verbose) std::fprintf(stderr, "entered scene 0 and ran %d frames\n", kFrames);
  return 0;
}
