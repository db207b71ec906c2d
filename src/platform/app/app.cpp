#include "platform/app/app.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/app/dump_file.h"
#include "platform/app/input_script.h"
#include "platform/app/window.h"
#include "platform/data/assets.h"
#include "platform/devtools/inspector.h"
#include "platform/engine/game_data.h"
#include "platform/engine/scene_dump.h"
#include "platform/engine/world.h"
#include "platform/services/haptics.h"
#include "platform/services/input.h"
#include "platform/services/log.h"
#include "platform/services/settings_store.h"
#include "platform/services/social_client.h"
#include "platform/services/trace.h"

#ifndef SKYDROP_SOURCE_DATA_DIR
#define SKYDROP_SOURCE_DATA_DIR "data"
#endif

namespace sky {

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
  stopRequested = 1;
}

// The frame's platform side: the window's events and drawing when there is a window (else a
// screen of the given size), then the input script's events for this frame.
class AppBackend final : public FrameBackend {
 public:
  AppBackend(Window* window, const InputScript* script, glm::ivec2 size)
      : window_(window), script_(script), size_(size) {}
  void PollInput(Input& input) override {
    if (window_) {
      window_->PollInput(input);
    } else {
      input.SetScreenSize(size_);
    }
    if (script_) script_->FeedFrame(frame_, input);
    input.FeedQueued();
    ++frame_;
  }
  void Render(World& world) override {
    if (window_) window_->Render(world);
  }
  void BeginGui() override {
    if (window_) window_->BeginGui();
  }
  void DrawTools(World& /*world*/) override {
    if (inspector_) inspector_->Draw();
  }
  void EndGui() override {
    if (window_) window_->EndGui();
  }
  // Windowed runs only: headless ones never draw the inspector.
  void SetInspector(Inspector* inspector) { inspector_ = inspector; }
  void ShowCursor(bool visible) override {
    if (window_) window_->ShowCursor(visible);
  }

 private:
  Window* window_;
  const InputScript* script_;
  Inspector* inspector_ = nullptr;
  glm::ivec2 size_;
  int64_t frame_ = 0;
};

}  // namespace

std::string DefaultSettingsPath() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  return (base / "skydrop" / "settings.db").string();
}

std::string DefaultDataDir() {
  // A ./data that cannot be looked into (a link loop, no permission) is not the data folder.
  std::error_code ec;
  if (std::filesystem::is_regular_file("data/build.json", ec)) return "data";
  return SKYDROP_SOURCE_DATA_DIR;
}

int Check(const std::string& dataDir) {
  const std::vector<Problem> problems = CheckData(dataDir);
  for (const Problem& p : problems) std::cout << p.ToString() << '\n';
  std::cout.flush();
  if (!problems.empty()) {
    std::cerr << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " in "
              << dataDir << "\n";
    return 1;
  }
  std::cout << "check: " << dataDir << " has no problems\n";
  return 0;
}

namespace {

// The window and its rumble, or none for a headless run. Exit code 3 when none can be had.
int OpenWindow(const AppOptions& options, World& world, std::unique_ptr<Window>& window) {
  if (options.headless) return 0;
  std::string error;
  window = Window::Open(options.width, options.height, error);
  if (!window) {
    std::cerr << "skydrop: " << error << " (try --headless)\n";
    return 3;
  }
  world.Haptics().SetDevice([w = window.get()](HapticStrength strength) {
    w->Rumble(strength == HapticStrength::Light ? 0.35f : 0.7f,
              strength == HapticStrength::Light ? 40 : 80);
  });
  return 0;
}

// The scene after the frame's last step (deferred destruction and any scene load done), which
// is the state the next frame starts from: objects destroyed this frame are gone. A write that
// fails is logged and makes the run end with exit code 4.
int WriteDump(World& world, DumpFile& dump) {
  const std::string text =
      DumpScene(world).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string error;
  if (dump.Write(text, error)) return 0;
  world.Log().Error("dump: " + error);
  return 4;
}

// Steps frames until --frames, a stop signal or the window closing; windowed runs present each
// frame, take the screenshot and keep to the target frame rate.
int RunFrames(const AppOptions& options, World& world, Window* window, DumpFile* dump,
              bool& traceReported) {
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  // Headless runs and screenshots step game time by a fixed 1/60 s, so frame N is the same
  // moment of play however fast the machine draws.
  const bool fixedByDefault = options.headless || !options.screenshotFile.empty();
  const float fixedDt = options.fixedDt.value_or(fixedByDefault ? 1.0f / 60 : 0.0f);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int exitCode = 0;
  for (int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
    if (stopRequested || world.StopCode() || (window && window->QuitRequested())) break;
    const auto now = Clock::now();
    float dt = fixedDt > 0 ? fixedDt : std::chrono::duration<float>(now - last).count();
    last = now;
    dt = std::min(dt, 0.1f);  // a stall (debugger, dragged window) is not a jump in game time
    world.Step(dt);
    if (!traceReported && world.Trace() && world.Trace()->Failed()) {
      traceReported = true;
      world.Log().Error("trace: " + world.Trace()->Error() + "; no more lines are written");
    }
    // The one compare a frame without the dump pays.
    if (dump && frame == options.screenshotFrame) {
      if (const int code = WriteDump(world, *dump); code && !exitCode) exitCode = code;
    }
    if (!window) continue;
    if (const int change = window->TakePauseChange()) world.NotifyAppPause(change < 0);
    if (frame == options.screenshotFrame && !options.screenshotFile.empty()) {
      std::string error;
      if (!window->SaveScreenshot(options.screenshotFile, error)) {
        world.Log().Error(error);
        exitCode = 1;
      }
    }
    window->Present();
    const int fps = world.Time().TargetFrameRate();
    if (fps > 0 && fixedDt <= 0) {
      const auto budget = std::chrono::duration<double>(1.0 / fps);
      const auto spent = Clock::now() - now;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  if (const std::optional<int> asked = world.StopCode(); asked && !exitCode) exitCode = *asked;
  return exitCode;
}

// Sets up the world on an opened trace and plays. Says once, as a logged error, when the trace
// stops taking lines; `traceReported` tells the caller it was said.
int PlayWith(const AppOptions& options, const AppHooks& hooks, const InputScript* script,
             Trace* trace, DumpFile* dump, bool& traceReported) {
  WorldOptions worldOptions;
  worldOptions.seed = options.seed;
  worldOptions.echoLog = true;
  worldOptions.settingsPath =
      options.settingsFile.empty() ? DefaultSettingsPath() : options.settingsFile;
  // The trace outlives the world, which lets go of it when it goes.
  World world(worldOptions);
  world.SetTrace(trace);
  world.Social().SetInitOutcome(options.socialInit == "fail" ? SocialClient::InitOutcome::Fail
                                : options.socialInit == "never"
                                    ? SocialClient::InitOutcome::Never
                                    : SocialClient::InitOutcome::Succeed);

  const std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::vector<Problem> problems;
  std::unique_ptr<Assets> assets = LoadGameData(world, dataDir, problems);
  for (const Problem& p : problems) world.Log().Error(p.ToString());
  if (!assets) {
    std::cerr << "skydrop: cannot read the game data in " << dataDir << "\n";
    return 1;
  }
  world.Scenes().SetSource(assets.get());
  // The build list's length is known only now, so --stage is checked here, still as a bad
  // command line.
  const int sceneCount = world.Scenes().SceneCount();
  const int first = options.stage.value_or(0);
  if (options.stage && first >= sceneCount) {
    std::cerr << "skydrop: --stage: expected a build index from 0 to " << sceneCount - 1
              << ", found \"" << first << "\" (the build list has " << sceneCount << " scenes)\n";
    return 2;
  }

  std::unique_ptr<Window> window;
  if (const int code = OpenWindow(options, world, window)) return code;
  const glm::ivec2 size{options.width, options.height};
  AppBackend backend(window.get(), script, size);
  world.SetBackend(&backend);
  // The window and backend go before the world (the window draws the world's GUI), so the world
  // lets go of them first: objects destroyed with it may still ask for the cursor or a pulse.
  struct Detach {
    World& world;
    ~Detach() {
      world.SetBackend(nullptr);
      world.Haptics().SetDevice({});
    }
  } detach{world};
  world.Input().SetScreenSize(size);
  std::unique_ptr<Inspector> inspector;
  if (window) {
    inspector = std::make_unique<Inspector>(world.Scene(), world.Input(), *assets,
                                            [&world] { return world.Scenes().ActiveSceneName(); });
    backend.SetInspector(inspector.get());
  }
  struct DetachInspector {
    AppBackend& backend;
    ~DetachInspector() { backend.SetInspector(nullptr); }
  } detachInspector{backend};

  if (!world.Scenes().LoadNow(first)) {
    std::cerr << "skydrop: cannot start: scene " << first << " could not be entered\n";
    return 1;
  }
  if (inspector && !options.inspect.empty()) {
    std::string error;
    if (!inspector->Open(options.inspect, error)) {
      std::cerr << "skydrop: bad --inspect: " << error << "\n";
      return 2;
    }
  }
  // Entering the scene wrote the first lines: a trace that cannot take them is refused before
  // any frame runs, like one that cannot be opened.
  if (trace && trace->Failed()) {
    std::cerr << "skydrop: bad --trace: " << trace->Error() << "\n";
    traceReported = true;
    return 2;
  }
  if (hooks.beforeFirstFrame) hooks.beforeFirstFrame(world, options);
  return RunFrames(options, world, window.get(), dump, traceReported);
}

}  // namespace

int Play(const AppOptions& options, const AppHooks& hooks) {
  std::optional<InputScript> script;
  if (!options.inputFile.empty()) {
    std::string error;
    script = InputScript::LoadFile(options.inputFile, error);
    if (!script) {
      std::cerr << "skydrop: bad --input: " << error << "\n";
      return 2;
    }
  }
  std::unique_ptr<Trace> trace;
  if (!options.traceFile.empty()) {
    std::string error;
    trace = Trace::Open(options.traceFile, error);
    if (!trace) {
      std::cerr << "skydrop: bad --trace: " << error << "\n";
      return 2;
    }
  }
  std::unique_ptr<DumpFile> dump;
  if (!options.dumpFile.empty()) {
    std::string error;
    dump = DumpFile::Open(options.dumpFile, error);
    if (!dump) {
      std::cerr << "skydrop: bad --dump: " << error << "\n";
      return 2;
    }
  }
  bool traceReported = false;
  int code =
      PlayWith(options, hooks, script ? &*script : nullptr, trace.get(), dump.get(), traceReported);
  // A run stopped (a signal, the window closed) before the dump's frame ended without its
  // output, which is no clean run either.
  if (dump && dump->Pending() && code == 0) {
    std::cerr << "skydrop: --dump: the run stopped before frame " << options.screenshotFrame
              << " ended; nothing was written to " << options.dumpFile << "\n";
    code = 4;
  }
  // Lines written while the world shut down are checked too; a run whose trace is incomplete
  // does not pass as a clean one.
  if (trace && trace->Failed()) {
    if (!traceReported) std::cerr << "skydrop: --trace: " << trace->Error() << "\n";
    if (code == 0) code = 4;
  }
  return code;
}

int RunApp(int argc, char** argv, const AppHooks& hooks) {
  const CommandLine line = ParseCommandLine(argc, argv, std::cout, std::cerr);
  switch (line.action) {
    case CommandLine::Action::Play:
      return Play(line.options, hooks);
    case CommandLine::Action::Check:
      return Check(line.checkDir.empty() ? DefaultDataDir() : line.checkDir);
    case CommandLine::Action::Exit:
      break;
  }
  return line.exitCode;
}

}  // namespace sky
