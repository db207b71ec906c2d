#include "platform/app/app.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/app/window.h"
#include "platform/data/assets.h"
#include "platform/engine/game_data.h"
#include "platform/engine/world.h"
#include "platform/services/haptics.h"
#include "platform/services/input.h"
#include "platform/app/input_script.h"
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
    ++frame_;
  }
  void Render(World& world) override {
    if (window_) window_->Render(world);
  }
  void BeginGui() override {
    if (window_) window_->BeginGui();
  }
  void EndGui() override {
    if (window_) window_->EndGui();
  }
  void ShowCursor(bool visible) override {
    if (window_) window_->ShowCursor(visible);
  }

 private:
  Window* window_;
  const InputScript* script_;
  glm::ivec2 size_;
  int64_t frame_ = 0;
};

bool ParseSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X'))
    return false;
  if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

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
  if (std::filesystem::exists("data/build.json")) return "data";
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

// Steps frames until --frames, a stop signal or the window closing; windowed runs present each
// frame, take the screenshot and keep to the target frame rate.
int RunFrames(const AppOptions& options, World& world, Window* window) {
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
    if (stopRequested || (window && window->QuitRequested())) break;
    const auto now = Clock::now();
    float dt = fixedDt > 0 ? fixedDt : std::chrono::duration<float>(now - last).count();
    last = now;
    dt = std::min(dt, 0.1f);  // a stall (debugger, dragged window) is not a jump in game time
    world.Step(dt);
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
  return exitCode;
}

}  // namespace

int Play(const AppOptions& options) {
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

  WorldOptions worldOptions;
  worldOptions.seed = options.seed;
  worldOptions.echoLog = true;
  worldOptions.settingsPath =
      options.settingsFile.empty() ? DefaultSettingsPath() : options.settingsFile;
  // Declared after the trace, so it detaches from the trace before the trace closes.
  World world(worldOptions);
  world.SetTrace(trace.get());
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

  std::unique_ptr<Window> window;
  if (const int code = OpenWindow(options, world, window)) return code;
  const glm::ivec2 size{options.width, options.height};
  AppBackend backend(window.get(), script ? &*script : nullptr, size);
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

  const int first = options.stage.value_or(0);
  if (!world.Scenes().LoadNow(first)) {
    std::cerr << "skydrop: cannot start: scene " << first << " could not be entered\n";
    return 1;
  }
  return RunFrames(options, world, window.get());
}

int RunApp(int argc, char** argv) {
  CLI::App app{"Skydrop: aim the cannon, fire your allies through the gates, clear the platforms."};
  app.set_version_flag("--version", "skydrop 0.1");
  AppOptions o;
  std::string size = "720x1280";
  int64_t frames = 0, seed = 0;
  float fixedDt = 0;
  int stage = 0;
  app.add_flag("--headless", o.headless, "Run without a window or GL (scripted input only)");
  auto* framesOpt =
      app.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", seed, "Seed of the random generator")->check(CLI::NonNegativeNumber);
  auto* dtOpt =
      app.add_option("--fixed-dt", fixedDt, "Fixed frame time in seconds (headless: 1/60)")
          ->check(CLI::Range(0.0001f, 1.0f));
  app.add_option("--input", o.inputFile, "Scripted pointer input (JSON list of events)");
  app.add_option("--trace", o.traceFile, "Write one JSON line per observable thing to FILE");
  app.add_option("--data", o.dataDir, "Scene data folder (default: data)");
  app.add_option("--settings", o.settingsFile, "Settings store file");
  auto* stageOpt =
      app.add_option("--stage", stage, "Start at this build index")->check(CLI::NonNegativeNumber);
  app.add_option("--size", size, "Screen size WxH in pixels (default 720x1280)");
  app.add_option("--screenshot", o.screenshotFile, "Save a PNG of frame --at-frame (windowed)");
  app.add_option("--at-frame", o.screenshotFrame, "Frame of the screenshot");
  app.add_option("--social-init", o.socialInit, "How the social client's init ends (default ok)")
      ->check(CLI::IsMember({"ok", "fail", "never"}));

  std::string checkDir;
  CLI::App* check =
      app.add_subcommand("check", "Check every scene and template; exit 1 on problems");
  check->add_option("dir", checkDir, "Data folder (default: data)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  if (check->parsed()) return Check(checkDir.empty() ? DefaultDataDir() : checkDir);

  if (!ParseSize(size, o.width, o.height)) {
    std::cerr << "skydrop: --size: expected WxH such as 720x1280, found \"" << size << "\"\n";
    return 2;
  }
  if (!o.screenshotFile.empty() && o.screenshotFrame < 0) {
    std::cerr << "skydrop: --screenshot needs --at-frame N\n";
    return 2;
  }
  if (!o.screenshotFile.empty() && o.headless) {
    std::cerr << "skydrop: --screenshot needs a window; drop --headless (SDL_VIDEODRIVER=offscreen "
                 "works without a display)\n";
    return 2;
  }
  if (*framesOpt) o.frames = frames;
  if (*dtOpt) o.fixedDt = fixedDt;
  if (*stageOpt) o.stage = stage;
  o.seed = static_cast<uint64_t>(seed);
  return Play(o);
}

}  // namespace sky
