// The settings store opened on a file holding the input: whatever the file holds, the store opens
// (moving a damaged file aside), reads, writes, appends to its outbox and opens again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/log.h"
#include "engine/services/settings_store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One folder per process, emptied for each input, so moved-aside files do not pile up.
  static const fs::path dir =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
      ("skydrop-settings-fuzz-" + std::to_string(::getpid()));
  static const bool cleanup = std::atexit([] {
                                std::error_code ec;
                                fs::remove_all(dir, ec);
                              }) == 0;
  (void)cleanup;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const std::string path = (dir / "settings.db").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  sky::Log log;
  log.SetQuiet(true);
  bool kept = false;  // the first pass wrote to the file without a complaint
  for (int pass = 0; pass < 2; ++pass) {
    std::unique_ptr<sky::SettingsStore> store = sky::SettingsStore::Open(path, log);
    if (!store) __builtin_trap();
    // What the store wrote to its own file must be there when it opens that file again.
    if (kept && store->GetInt("n_lastPlayedStage") != 3) __builtin_trap();
    (void)store->GetInt("n_lastPlayedStage");
    (void)store->GetInt("n_cumulativeStages", 1);
    (void)store->HasKey("n_randomizeStages");
    sky::CapturedLog captured(log);
    store->SetInt("n_lastPlayedStage", 3);
    // A write that did not take must at least say so.
    if (store->GetInt("n_lastPlayedStage") != 3 && captured.lines.empty()) __builtin_trap();
    kept = !store->InMemory() && captured.lines.empty();
    store->AppendOutbox("analytics", R"({"type": "progression", "value": 1})");
    (void)store->ReadOutbox();
  }
  return 0;
}
