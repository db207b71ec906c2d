#include "engine/app/app.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/app/dump_file.h"
#include "engine/app/frame_loop.h"
#include "engine/app/input_recording.h"
#include "engine/app/input_script.h"
#include "engine/app/window.h"
#include "engine/audio/audio.h"
#include "engine/audio/wav_file.h"
#include "engine/data/assets.h"
#include "engine/devtools/inspector.h"
#include "engine/game_data.h"
#include "engine/scene_dump.h"
#include "engine/services/haptics.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/services/social_client.h"
#include "engine/services/trace.h"
#include "engine/world.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef SKYDROP_SOURCE_DATA_DIR
#define SKYDROP_SOURCE_DATA_DIR "data"
#endif

namespace sky {

namespace {

#ifdef __EMSCRIPTEN__
// A page has no folder to look in: the recording is offered as a download named `name`.
// clang-format off
EM_JS(void, OfferDownload, (const char* name, int nameSize, const char* text, int size), {
  const blob = new Blob([HEAPU8.slice(text, text + size)], {type: 'application/json'});
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = new TextDecoder().decode(HEAPU8.slice(name, name + nameSize));
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
});
// clang-format on
#endif

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
  stopRequested = 1;
}

// The frame's platform side: the window's events and drawing when there is a window (else a
// screen of the given size), then the input script's events for this frame.
class AppBackend final : public FrameBackend {
 public:
  AppBackend(Window* window, const InputScript* script, glm::ivec2 size,
             std::optional<ScreenInsets> insets)
      : window_(window), script_(script), size_(size), insets_(insets) {}
  void PollInput(Input& input) override {
    if (window_) {
      window_->PollInput(input);
    } else {
      // A recording's screen changes size where the recorded one did.
      if (script_)
        if (const glm::ivec2* size = script_->SizeFrom(frame_)) size_ = *size;
      input.SetScreenSize(size_);
    }
    if (insets_) input.SetSafeInsets(*insets_);
    if (script_) script_->FeedFrame(frame_, input);
    input.FeedQueued();
    ++frame_;
  }
  void Render(World& world) override {
    if (window_ && drawing_) window_->Render(world);
  }
  // Off: frames step the game without drawing the scene (a browser catching up on fixed steps).
  void SetDrawing(bool drawing) { drawing_ = drawing; }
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
  void OpenUrl(const std::string& url) override {
    if (window_) window_->OpenUrl(url);
  }

 private:
  Window* window_;
  const InputScript* script_;
  Inspector* inspector_ = nullptr;
  glm::ivec2 size_;
  std::optional<ScreenInsets> insets_;
  int64_t frame_ = 0;
  bool drawing_ = true;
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

// The settings key of the most pixels per point the scene is drawn at, in hundredths (200: two
// pixels per point); --max-density overrides it.
constexpr const char* kDensityCapKey = "n_renderDensityCap";
constexpr int kDefaultDensityCap = 200, kLeastDensityCap = 50, kMostDensityCap = 800;

// How the scene's share of the window's pixels is chosen. Runs that step fixed frames keep one
// scale, so nothing in them follows the machine's speed.
RenderScaleOptions RenderScaleOf(const AppOptions& options, World& world) {
  RenderScaleOptions scale;
  int cap = world.Settings().GetInt(kDensityCapKey, kDefaultDensityCap);
  if (cap < kLeastDensityCap || cap > kMostDensityCap) {
    world.Log().Warn(
        std::string("settings: ") + kDensityCapKey + " " + std::to_string(cap) + " is not from " +
        std::to_string(kLeastDensityCap) + " to " + std::to_string(kMostDensityCap) +
        "; the scene is drawn at a density of at most " + std::to_string(kDefaultDensityCap / 100));
    cap = kDefaultDensityCap;
  }
  scale.densityCap = options.maxDensity.value_or(static_cast<float>(cap) / 100);
  scale.fixedScale = options.renderScale;
  scale.adapting = !options.fixedDt && options.screenshotFile.empty();
  scale.samplesAdapt = !options.msaaGiven;
  return scale;
}

// The window and its rumble, or none for a headless run. Exit code 3 when none can be had.
int OpenWindow(const AppOptions& options, World& world, std::unique_ptr<Window>& window) {
  if (options.headless) return 0;
  std::string error;
  window = Window::Open(options.width, options.height, options.msaa, error);
  if (!window) {
    std::cerr << "skydrop: " << error << " (try --headless)\n";
    return 3;
  }
  window->SetRenderScale(RenderScaleOf(options, world));
  if (window->Samples() < options.msaa)
    world.Log().Warn("msaa: drawing with " + std::to_string(window->Samples()) +
                     " samples per pixel of the " + std::to_string(options.msaa) +
                     " asked for; the driver offers no more");
  world.Haptics().SetDevice([w = window.get()](HapticStrength strength) {
    w->Rumble(strength == HapticStrength::Light ? 0.35f : 0.7f,
              strength == HapticStrength::Light ? 40 : 80);
  });
  // No sound is no reason to stop: one warning, and the game plays silent.
  if (std::string audioError; !world.Audio().OpenDevice(audioError))
    world.Log().Warn("audio: " + audioError + "; playing without sound");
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

// Opens the file an option names into `into`, when it names one; false, with the option and the
// reason on stderr, when that file cannot be opened.
template <class Holder, class Open>
bool OpenNamed(Holder& into, const std::string& path, const char* option, Open open) {
  if (path.empty()) return true;
  std::string error;
  into = open(path, error);
  if (into) return true;
  std::cerr << "skydrop: bad " << option << ": " << error << "\n";
  return false;
}

// One play, from the opened files to the last frame. Everything a frame needs is held here, not
// on a caller's stack, since in a browser the frames run after the call that started them
// returned (engine/app/frame_loop.h).
class PlayRun {
 public:
  explicit PlayRun(const AppOptions& options) : options_(options) {}
  PlayRun(const PlayRun&) = delete;
  PlayRun& operator=(const PlayRun&) = delete;
  ~PlayRun() { CloseWorld(); }

  // Opens the input script, the trace and the dump, sets up the world and enters the first
  // scene; a non-zero exit code when the run cannot start.
  int Start(const AppHooks& hooks) {
    const bool opened = OpenNamed(script_, options_.inputFile, "--input", InputScript::LoadFile) &&
                        OpenNamed(trace_, options_.traceFile, "--trace", Trace::Open) &&
                        OpenNamed(dump_, options_.dumpFile, "--dump", DumpFile::Open) &&
                        OpenNamed(wav_, options_.audioOutFile, "--audio-out",
                                  [](const std::string& path, std::string& error) {
                                    return WavFile::Open(path, Audio::kSampleRate, error);
                                  });
    if (!opened) return 2;
    if (script_) TakeRecordedOptions(script_->Recording());
    return OpenWorld(hooks);
  }

  // One call per frame of the loop; false once the run is over (--frames, a stop signal, the
  // window closing, or a stop the game asked for), with the exit code kept for Finish. A browser
  // run of fixed steps (the autoplay) would be held to one step per repaint, and drawing costs
  // more than many steps: there one call steps the game for kCatchUpBudget and draws only the
  // step after.
  bool StepFrame() {
    // A held game has nothing to catch up on: one drawn frame waits for the tap.
    if (!catchUp_ || world_->Suspended()) return StepOnce();
    const auto begun = Clock::now();
    backend_->SetDrawing(false);
    while (Clock::now() - begun < kCatchUpBudget) {
      if (!StepOnce()) return false;
    }
    backend_->SetDrawing(true);
    return StepOnce();
  }

  // Steps one frame of the game.
  bool StepOnce() {
    if (options_.frames && frame_ >= *options_.frames) return false;
    World& world = *world_;
    if (stopRequested || world.StopCode() || (window_ && window_->QuitRequested())) return false;
    const auto now = Clock::now();
    float dt = fixedDt_ > 0 ? fixedDt_ : std::chrono::duration<float>(now - last_).count();
    last_ = now;
    dt = std::min(dt, 0.1f);  // a stall (debugger, dragged window) is not a jump in game time
    // A recorded run's frames step the times they stepped then.
    if (script_)
      if (const float* recorded = script_->RecordedDt(frame_)) dt = *recorded;
    // A hidden or minimised game holds still and quiet until the player taps to resume; a
    // browser's page that was hidden between frames holds from this frame on.
    if (window_ && window_->TakeHidden()) world.SuspendUntilTap();
    const bool held = world.Suspended();
    world.Step(dt);
    if (recording_) {
      // A held frame steps no play and its tap is the prompt's: a replay, never held, skips it.
      if (!held) recording_->AddFrame(dt, world.Input().ScreenSize(), fed_);
      fed_.clear();
      if (world.TakeCheckpoint()) WriteRecording();
    }
    if (!traceReported_ && world.Trace() && world.Trace()->Failed()) {
      traceReported_ = true;
      world.Log().Error("trace: " + world.Trace()->Error() + "; no more lines are written");
    }
    // The one compare a frame without the dump pays.
    if (dump_ && frame_ == options_.screenshotFrame) {
      if (const int code = WriteDump(world, *dump_); code && !exitCode_) exitCode_ = code;
    }
#ifdef __EMSCRIPTEN__
    // The game's own frame count and time, for the page's checks (a held game's stay put).
    // clang-format off
    EM_ASM({ Module.gameFrame = $0; Module.gameTime = $1; },
           static_cast<double>(world.Time().FrameCount()), world.Time().Time());
    // clang-format on
#endif
    if (window_) {
      ReportContext(world);
      if (frame_ == options_.screenshotFrame && !options_.screenshotFile.empty()) {
        std::string error;
        if (!window_->SaveScreenshot(options_.screenshotFile, error)) {
          world.Log().Error(error);
          exitCode_ = 1;
        }
      }
      window_->Present();
    }
    ++frame_;
    return true;
  }

  // The GL context's loss and restoration, in the log (so on the trace too).
  void ReportContext(World& world) {
    std::string error;
    switch (window_->TakeContextEvent(error)) {
      case Window::ContextEvent::None:
        break;
      case Window::ContextEvent::Lost:
        world.Log().Info("graphics: the GL context was lost; the game draws again once it is back");
        break;
      case Window::ContextEvent::Restored:
        world.Log().Info("graphics: the GL context is back; drawing again");
        break;
      case Window::ContextEvent::RestoreFailed:
        world.Log().Error("graphics: cannot draw on the new GL context: " + error);
        break;
    }
  }

  // What is left of the frame's time budget at the target frame rate, for a loop that paces
  // itself; zero when the run steps fixed frames or sets no rate.
  std::chrono::duration<double> FrameTimeLeft() const {
    const int fps = world_->Time().TargetFrameRate();
    if (!window_ || fps <= 0 || fixedDt_ > 0) return {};
    const auto budget = std::chrono::duration<double>(1.0 / fps);
    const std::chrono::duration<double> spent = Clock::now() - last_;
    return spent < budget ? budget - spent : std::chrono::duration<double>{};
  }

  // Ends the run: the world goes, then the trace and the dump are checked for what they missed.
  // `code` is a set-up failure's exit code, or 0 after the frames.
  int Finish(int code) {
    if (code == 0 && world_) {
      code = exitCode_;
      if (const std::optional<int> asked = world_->StopCode(); asked && !code) code = *asked;
    }
    // The frames are over: the recording is written whole once more, with all of them.
    if (recording_ && started_ && !WriteRecording() && code == 0) code = 4;
    CloseWorld();
    // A run stopped (a signal, the window closed) before the dump's frame ended without its
    // output, which is no clean run either.
    if (dump_ && dump_->Pending() && code == 0) {
      std::cerr << "skydrop: --dump: the run stopped before frame " << options_.screenshotFrame
                << " ended; nothing was written to " << options_.dumpFile << "\n";
      code = 4;
    }
    // The mix ends with the world; a file cut short is no clean run.
    if (wav_) {
      std::string error;
      if (!wav_->Close(error)) {
        std::cerr << "skydrop: --audio-out: " << error << "\n";
        if (code == 0) code = 4;
      }
    }
    // Lines written while the world shut down are checked too; a run whose trace is incomplete
    // does not pass as a clean one.
    if (trace_ && trace_->Failed()) {
      if (!traceReported_) std::cerr << "skydrop: --trace: " << trace_->Error() << "\n";
      if (code == 0) code = 4;
    }
    return code;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // The page still shows a few frames a second while the game runs many times faster.
  static constexpr std::chrono::milliseconds kCatchUpBudget{100};

  // A recorded run is replayed with what it was played with, unless the command line says
  // otherwise; then the replay may differ, and stderr says so.
  void TakeRecordedOptions(const InputScript::Recorded& r) {
    auto differs = [](const char* option, const std::string& recorded, const std::string& asked) {
      std::cerr << "skydrop: --input: recorded with " << option << " " << recorded
                << "; playing with " << option << " " << asked
                << " as asked, so the replay may differ\n";
    };
    if (r.seed) {
      if (!options_.seedGiven)
        options_.seed = *r.seed;
      else if (options_.seed != *r.seed)
        differs("--seed", std::to_string(*r.seed), std::to_string(options_.seed));
    }
    if (r.stage) {
      if (!options_.stage)
        options_.stage = r.stage;
      else if (*options_.stage != *r.stage)
        differs("--stage", std::to_string(*r.stage), std::to_string(*options_.stage));
    }
    if (r.size) {
      const glm::ivec2 asked{options_.width, options_.height};
      auto text = [](glm::ivec2 v) { return std::to_string(v.x) + "x" + std::to_string(v.y); };
      if (!options_.sizeGiven) {
        options_.width = r.size->x;
        options_.height = r.size->y;
      } else if (asked != *r.size) {
        differs("--size", text(*r.size), text(asked));
      }
    }
    if (r.fixedDt && !options_.fixedDt) options_.fixedDt = r.fixedDt;
    // The replay ends where the run did, not at the last event.
    if (r.frames && !options_.frames) options_.frames = r.frames;
  }

  // Writes the recording as it stands; a failure is logged (or, with no world, printed) and
  // ends the run with exit code 4 once it is over.
  bool WriteRecording() {
    std::string error;
    const bool wrote = recording_->Write(error);
    if (!wrote) {
      if (world_) {
        world_->Log().Error("record: " + error);
      } else {
        std::cerr << "skydrop: --record: " << error << "\n";
      }
      if (!exitCode_) exitCode_ = 4;
      return false;
    }
#ifdef __EMSCRIPTEN__
    if (started_) {
      const std::string text = recording_->Text();
      const std::string name = std::filesystem::path(recording_->Path()).filename().string();
      OfferDownload(name.data(), static_cast<int>(name.size()), text.data(),
                    static_cast<int>(text.size()));
    }
#endif
    return true;
  }

  // Sets up the world on the opened trace and enters the first scene. Says once, as a logged
  // error, when the trace stops taking lines.
  int OpenWorld(const AppHooks& hooks) {
    WorldOptions worldOptions;
    worldOptions.seed = options_.seed;
    worldOptions.echoLog = true;
    // A playable build keeps nothing: each play of it starts afresh.
    worldOptions.settingsPath = !options_.settingsFile.empty() ? options_.settingsFile
                                : options_.playable            ? ":memory:"
                                                               : DefaultSettingsPath();
    // The trace outlives the world, which lets go of it when it goes.
    world_ = std::make_unique<World>(worldOptions);
    World& world = *world_;
    world.SetTrace(trace_.get());
    if (wav_)
      world.Audio().RenderInto([wav = wav_.get()](const float* stereo, int frames) {
        return wav->Write(stereo, frames);
      });
    world.Social().SetInitOutcome(options_.socialInit == "fail" ? SocialClient::InitOutcome::Fail
                                  : options_.socialInit == "never"
                                      ? SocialClient::InitOutcome::Never
                                      : SocialClient::InitOutcome::Succeed);

    const std::string dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::vector<Problem> problems;
    assets_ = LoadGameData(world, dataDir, problems);
    if (assets_) CheckSceneFiles(*assets_, dataDir, problems);
    for (const Problem& p : problems) world.Log().Error(p.ToString());
    if (!assets_) {
      std::cerr << "skydrop: cannot read the game data in " << dataDir << "\n";
      return 1;
    }
    // Data with a problem would start a game that cannot be played to its end: nothing is
    // entered, as `skydrop check` would refuse it.
    if (!problems.empty()) {
      std::cerr << "skydrop: cannot start: " << problems.size()
                << (problems.size() == 1 ? " problem" : " problems") << " in " << dataDir
                << " (see above; `skydrop check` lists them too)\n";
      return 1;
    }
    if (options_.playable) {
      if (!assets_->UsePlayable()) {
        std::cerr << "skydrop: --playable: " << dataDir
                  << "/build.json has no \"playable\" section to play\n";
        return 1;
      }
      world.Scenes().SetFullGameUrl(assets_->PlayableBuild()->fullGameUrl);
    }
    world.Scenes().SetSource(assets_.get());
    // The build list's length is known only now, so --stage is checked here, still as a bad
    // command line.
    const int sceneCount = world.Scenes().SceneCount();
    const int first = options_.stage.value_or(0);
    if (options_.stage && first >= sceneCount) {
      std::cerr << "skydrop: --stage: expected a build index from 0 to " << sceneCount - 1
                << ", found \"" << first << "\" (the build list has " << sceneCount << " scenes)\n";
      return 2;
    }

    if (const int code = OpenWindow(options_, world, window_)) return code;
    const glm::ivec2 size{options_.width, options_.height};
    std::optional<ScreenInsets> insets;
    if (const auto& a = options_.safeArea)
      insets = ScreenInsets{static_cast<float>((*a)[0]), static_cast<float>((*a)[1]),
                            static_cast<float>((*a)[2]), static_cast<float>((*a)[3])};
    backend_ =
        std::make_unique<AppBackend>(window_.get(), script_ ? &*script_ : nullptr, size, insets);
    world.SetBackend(backend_.get());
    world.Input().SetScreenSize(size);
    if (window_) {
      inspector_ = std::make_unique<Inspector>(world.Scene(), world.Input(), *assets_, [&world] {
        return world.Scenes().ActiveSceneName();
      });
      backend_->SetInspector(inspector_.get());
    }

    if (!world.Scenes().LoadNow(first)) {
      std::cerr << "skydrop: cannot start: scene " << first << " could not be entered\n";
      return 1;
    }
    if (inspector_ && !options_.inspect.empty()) {
      std::string error;
      if (!inspector_->Open(options_.inspect, error)) {
        std::cerr << "skydrop: bad --inspect: " << error << "\n";
        return 2;
      }
    }
    // Entering the scene wrote the first lines: a trace that cannot take them is refused before
    // any frame runs, like one that cannot be opened.
    if (trace_ && trace_->Failed()) {
      std::cerr << "skydrop: bad --trace: " << trace_->Error() << "\n";
      traceReported_ = true;
      return 2;
    }
    if (hooks.beforeFirstFrame) hooks.beforeFirstFrame(world, options_);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    // Headless runs and screenshots step game time by a fixed 1/60 s, so frame N is the same
    // moment of play however fast the machine draws.
    const bool fixedByDefault = options_.headless || !options_.screenshotFile.empty();
    fixedDt_ = options_.fixedDt.value_or(fixedByDefault ? 1.0f / 60 : 0.0f);
    if (!options_.recordFile.empty()) {
      // Frames of the clock's time are kept one by one, as are the frames of a replayed
      // recording that kept its own; a replay steps the very same times.
      const bool fixed = fixedDt_ > 0 && !(script_ && !script_->Recording().dts.empty());
      recording_ = std::make_unique<InputRecording>(
          options_.recordFile,
          InputRecording::Header{options_.seed, first,
                                 fixed ? std::optional<float>(fixedDt_) : std::nullopt});
      // A file that cannot be written is refused now, not found out after the play.
      if (std::string error; !recording_->Write(error)) {
        std::cerr << "skydrop: bad --record: " << error << "\n";
        recording_.reset();
        return 2;
      }
      world.Input().SetFeedLog(&fed_);
    }
    started_ = true;
#ifdef __EMSCRIPTEN__
    catchUp_ = window_ && fixedDt_ > 0 && options_.screenshotFile.empty();
#endif
    last_ = Clock::now();
    return 0;
  }

  // The inspector, the window and the backend go before the world (the window draws the world's
  // GUI), and the world lets go of them first: objects destroyed with it may still ask for the
  // cursor or a pulse. The trace, the script and the dump stay for Finish.
  void CloseWorld() {
    if (backend_) backend_->SetInspector(nullptr);
    inspector_.reset();
    if (world_) {
      world_->SetBackend(nullptr);
      world_->Haptics().SetDevice({});
      world_->Input().SetFeedLog(nullptr);
    }
    backend_.reset();
    window_.reset();
    assets_.reset();
    world_.reset();
  }

  AppOptions options_;  // as given, with a replayed recording's own where none were given
  std::optional<InputScript> script_;
  std::unique_ptr<InputRecording> recording_;
  std::vector<PointerEvent> fed_;  // the events Input took this frame, for the recording
  bool started_ = false;           // the first frame may run
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<DumpFile> dump_;
  std::unique_ptr<WavFile> wav_;
  bool traceReported_ = false;
  std::unique_ptr<World> world_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<AppBackend> backend_;
  std::unique_ptr<Inspector> inspector_;
  int64_t frame_ = 0;
  float fixedDt_ = 0;
  bool catchUp_ = false;
  Clock::time_point last_;
  int exitCode_ = 0;
};

}  // namespace

int Play(const AppOptions& options, const AppHooks& hooks) {
  auto run = std::make_shared<PlayRun>(options);
  if (const int code = run->Start(hooks)) return run->Finish(code);
  return RunFrameLoop([run] { return run->StepFrame(); }, [run] { return run->FrameTimeLeft(); },
                      [run] { return run->Finish(0); });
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
