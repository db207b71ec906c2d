#include "engine/app/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

namespace sky {

namespace {

// Decimal digits only, and at most `max`. The digit test keeps out the '-' that from_chars takes
// for signed types; a number too big for T is an error from from_chars, never a clamped value.
template <class T>
bool ParseWhole(std::string_view text, T max, T& value) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  T parsed{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
  if (ec != std::errc() || end != text.data() + text.size() || parsed > max) return false;
  value = parsed;
  return true;
}

// A decimal number from `min` to `max`, no '+', no leading space and no hex; NaN and the
// infinities fail the range test. strtod, since the browser build's standard library reads only
// whole numbers with from_chars; the program never leaves the "C" locale, so '.' is the point.
bool ParseDecimal(std::string_view text, double min, double max, double& value) {
  if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
      text.find_first_of("xX") != std::string_view::npos)
    return false;
  const std::string terminated(text);
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(terminated.c_str(), &end);
  if (end != terminated.c_str() + terminated.size() || errno == ERANGE) return false;
  if (!(parsed >= min && parsed <= max)) return false;
  value = parsed;
  return true;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!ParseWhole(text.substr(0, x), 8192, w) || !ParseWhole(text.substr(x + 1), 8192, h))
    return false;
  if (w < 16 || h < 16) return false;
  width = w;
  height = h;
  return true;
}

// Four whole numbers, top, right, bottom and left, that leave some of a `width` x `height` screen.
bool ParseInsets(std::string_view text, int width, int height, std::array<int, 4>& insets) {
  std::array<int, 4> read{};
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',');
    const bool last = i == 3;
    if (last != (comma == std::string_view::npos)) return false;
    if (!ParseWhole(text.substr(0, comma), 8192, read[i])) return false;
    if (!last) text.remove_prefix(comma + 1);
  }
  if (read[0] + read[2] >= height || read[1] + read[3] >= width) return false;
  insets = read;
  return true;
}

// Collects the first bad value; the command line reports one problem, the first one found.
class Problems {
 public:
  explicit Problems(std::ostream& err) : err_(err) {}
  void Bad(std::string_view option, std::string_view expected, std::string_view found) {
    if (bad_) return;
    bad_ = true;
    err_ << "skydrop: " << option << ": expected " << expected << ", found \"" << found << "\"\n";
  }
  void Say(std::string_view text) {
    if (bad_) return;
    bad_ = true;
    err_ << "skydrop: " << text << "\n";
  }
  bool Any() const { return bad_; }

 private:
  std::ostream& err_;
  bool bad_ = false;
};

template <class T>
void ReadWhole(Problems& problems, const CLI::Option* given, const char* name,
               const std::string& text, T max, T& value) {
  if (!given->count() || ParseWhole(text, max, value)) return;
  problems.Bad(name, "a whole number from 0 to " + std::to_string(max), text);
}

void RefuseEmpty(Problems& problems, const CLI::Option* given, const char* name,
                 const std::string& text, const char* what) {
  if (given->count() && text.empty()) problems.Bad(name, what, text);
}

// What the command line gave, as text, before it is read; the options' handles tell which
// were given at all.
struct Given {
  // Numbers are taken as text and read here: CLI11's own conversion accepts octal, hex and NaN.
  std::string size = "720x1280", safeArea, frames, seed, fixedDt, stage, atFrame, levels, crowd,
              msaa, autoplay, aimNoise, renderScale, maxDensity;
  CLI::Option *framesOpt, *seedOpt, *dtOpt, *inputOpt, *recordOpt, *traceOpt, *dataOpt,
      *settingsOpt, *stageOpt, *sizeOpt, *safeOpt, *msaaOpt, *shotOpt, *dumpOpt, *audioOutOpt,
      *atFrameOpt, *inspectOpt, *socialOpt, *levelsOpt, *crowdOpt, *autoplayOpt, *aimNoiseOpt,
      *renderScaleOpt, *maxDensityOpt;
  // The values read from the text.
  int64_t frameCount = 0, shotFrame = 0;
  uint64_t seedValue = 0;
  int stageIndex = 0;
  double dt = 0, scale = 0, density = 0;
  double noise = 0;
  int levelCount = 0;
  int crowdCount = 0;
  std::array<int, 4> insets{};

  void Declare(CLI::App& app, AppOptions& o) {
    app.add_flag("--headless", o.headless, "Run without a window or GL (scripted input only)");
    framesOpt = app.add_option("--frames", frames, "Stop after N frames")->type_name("INT");
    seedOpt = app.add_option("--seed", seed, "Seed of the random generator")->type_name("UINT");
    dtOpt = app.add_option("--fixed-dt", fixedDt, "Fixed frame time in seconds (headless: 1/60)")
                ->type_name("FLOAT");
    inputOpt =
        app.add_option("--input", o.inputFile, "Scripted pointer input (JSON list of events)");
    recordOpt = app.add_option(
        "--record", o.recordFile,
        "Write the run's pointer input to FILE as an --input script (at each level's end too)");
    traceOpt =
        app.add_option("--trace", o.traceFile, "Write one JSON line per observable thing to FILE");
    dataOpt = app.add_option("--data", o.dataDir, "Scene data folder (default: data)");
    settingsOpt = app.add_option("--settings", o.settingsFile, "Settings store file");
    stageOpt = app.add_option("--stage", stage, "Start at this build index")->type_name("INT");
    sizeOpt = app.add_option("--size", size, "Screen size WxH in pixels (default 720x1280)");
    safeOpt = app.add_option("--safe-area", safeArea,
                             "Insets in pixels the UI keeps out of, as on a phone with a notch")
                  ->type_name("T,R,B,L");
    msaaOpt = app.add_option("--msaa", msaa,
                             "Multisampling: samples per pixel, 0 (off), 2, 4 or 8 (default 4)")
                  ->type_name("INT");
    renderScaleOpt =
        app.add_option("--render-scale", renderScale,
                       "Draw the scene at this share of the window's pixels, 0.25 to 1 (fixed)")
            ->type_name("FLOAT");
    maxDensityOpt = app.add_option("--max-density", maxDensity,
                                   "Draw the scene at most this many pixels per point (default 2)")
                        ->type_name("FLOAT");
    shotOpt = app.add_option("--screenshot", o.screenshotFile,
                             "Save a PNG of frame --at-frame (windowed)");
    dumpOpt = app.add_option("--dump", o.dumpFile,
                             "Write the scene as JSON at the end of frame --at-frame to FILE");
    audioOutOpt = app.add_option("--audio-out", o.audioOutFile,
                                 "Headless: write the run's sound as a 16-bit 48 kHz WAV to FILE");
    atFrameOpt = app.add_option("--at-frame", atFrame, "Frame of the screenshot and the dump")
                     ->type_name("INT");
    inspectOpt =
        app.add_option("--inspect", o.inspect,
                       "Open the F1 inspector on object PATH, optionally setting FIELD to JSON")
            ->type_name("PATH[#FIELD=JSON]");
    socialOpt = app.add_option("--social-init", o.socialInit,
                               "How the social client's init ends (default ok)")
                    ->type_name("TEXT:{ok,fail,never}");

    // A value is optional, so plain --autoplay keeps meaning the best player.
    autoplayOpt = app.add_option("--autoplay", autoplay,
                                 "Play the stages by itself through the pointer: best (default) "
                                 "or human (reaction times, drag time, aim error)")
                      ->expected(0, 1)
                      ->type_name("[PLAYER]");
    aimNoiseOpt =
        app.add_option("--aim-noise", aimNoise,
                       "With --autoplay human: release error in pixels (sigma, default 12)")
            ->type_name("PX");
    app.add_flag("--playable", o.playable,
                 "Play build.json's playable build, which ends on a link to the full game");
    levelsOpt = app.add_option("--levels", levels, "With --autoplay: play N levels, then exit")
                    ->type_name("INT");
    crowdOpt =
        app.add_option("--crowd", crowd,
                       "Start the level and fire one group of N allies at the first platform")
            ->type_name("INT");
  }

  // Each value read and checked on its own; the first bad one is reported.
  void ReadValues(Problems& problems, AppOptions& o) {
    ReadWhole(problems, framesOpt, "--frames", frames, INT64_MAX, frameCount);
    ReadWhole(problems, seedOpt, "--seed", seed, UINT64_MAX, seedValue);
    if (dtOpt->count() && !ParseDecimal(fixedDt, 0.0001, 1.0, dt))
      problems.Bad("--fixed-dt", "seconds from 0.0001 to 1", fixedDt);
    ReadWhole(problems, stageOpt, "--stage", stage, INT_MAX, stageIndex);
    ReadWhole(problems, atFrameOpt, "--at-frame", atFrame, INT64_MAX, shotFrame);
    ReadWhole(problems, levelsOpt, "--levels", levels, 1000000, levelCount);
    ReadWhole(problems, crowdOpt, "--crowd", crowd, 100000, crowdCount);
    if (autoplayOpt->count()) {
      o.autoplay = true;
      if (autoplay.empty() || autoplay == "best" || autoplay == "human")
        o.autoplayPlayer = autoplay.empty() ? "best" : autoplay;
      else
        problems.Bad("--autoplay", "best or human (or no value: best)", autoplay);
    }
    if (aimNoiseOpt->count() && !ParseDecimal(aimNoise, 0, 1000, noise))
      problems.Bad("--aim-noise", "pixels from 0 to 1000", aimNoise);
    if (int samples = -1; msaaOpt->count()) {
      // Counts GL contexts offer; any other is refused rather than rounded to one of them.
      if (ParseWhole(msaa, 8, samples) &&
          (samples == 0 || samples == 2 || samples == 4 || samples == 8)) {
        o.msaa = samples;
        o.msaaGiven = true;
      } else {
        problems.Bad("--msaa", "0, 2, 4 or 8", msaa);
      }
    }
    if (renderScaleOpt->count() && !ParseDecimal(renderScale, 0.25, 1.0, scale))
      problems.Bad("--render-scale", "a share of the window from 0.25 to 1", renderScale);
    if (maxDensityOpt->count() && !ParseDecimal(maxDensity, 0.5, 8.0, density))
      problems.Bad("--max-density", "pixels per point from 0.5 to 8", maxDensity);
    if (sizeOpt->count() && !ParseSize(size, o.width, o.height))
      problems.Bad("--size", "WxH such as 720x1280, each from 16 to 8192", size);
    if (safeOpt->count() && !problems.Any() && !ParseInsets(safeArea, o.width, o.height, insets))
      problems.Bad("--safe-area",
                   "T,R,B,L whole pixels that leave part of the " + std::to_string(o.width) + "x" +
                       std::to_string(o.height) + " screen",
                   safeArea);
    if (socialOpt->count() && o.socialInit != "ok" && o.socialInit != "fail" &&
        o.socialInit != "never")
      problems.Bad("--social-init", "ok, fail or never", o.socialInit);
    RefuseEmpty(problems, inputOpt, "--input", o.inputFile, "a file");
    RefuseEmpty(problems, recordOpt, "--record", o.recordFile, "a file");
    RefuseEmpty(problems, traceOpt, "--trace", o.traceFile, "a file");
    RefuseEmpty(problems, dataOpt, "--data", o.dataDir, "a data folder");
    RefuseEmpty(problems, settingsOpt, "--settings", o.settingsFile, "a file");
    RefuseEmpty(problems, shotOpt, "--screenshot", o.screenshotFile, "a file");
    RefuseEmpty(problems, dumpOpt, "--dump", o.dumpFile, "a file");
    RefuseEmpty(problems, audioOutOpt, "--audio-out", o.audioOutFile, "a file");
    RefuseEmpty(problems, inspectOpt, "--inspect", o.inspect, "an object path");
  }

  // The options that need or exclude others; false once one is reported.
  bool CheckCombinations(Problems& problems, const AppOptions& o) const {
    if (shotOpt->count() && !atFrameOpt->count()) {
      problems.Say("--screenshot needs --at-frame N");
      return false;
    }
    if (dumpOpt->count() && !atFrameOpt->count()) {
      problems.Say("--dump needs --at-frame N");
      return false;
    }
    // A dump or screenshot the run can never reach would end as a fine run without its output.
    if ((dumpOpt->count() || shotOpt->count()) && framesOpt->count() && shotFrame >= frameCount) {
      problems.Bad(
          "--at-frame",
          "a frame before --frames " + std::to_string(frameCount) + " (frames count from 0)",
          atFrame);
      return false;
    }
    if (levelsOpt->count() && !o.autoplay) {
      problems.Say("--levels needs --autoplay");
      return false;
    }
    if (levelsOpt->count() && levelCount == 0) {
      problems.Bad("--levels", "a whole number from 1 to 1000000", levels);
      return false;
    }
    if (aimNoiseOpt->count() && o.autoplayPlayer != "human") {
      problems.Say("--aim-noise needs --autoplay human");
      return false;
    }
    if (crowdOpt->count() && crowdCount == 0) {
      problems.Bad("--crowd", "a whole number from 1 to 100000", crowd);
      return false;
    }
    // Both would drive the same cannon.
    if (crowdOpt->count() && o.autoplay) {
      problems.Say("--crowd and --autoplay cannot be used together");
      return false;
    }
    if (shotOpt->count() && o.headless) {
      problems.Say(
          "--screenshot needs a window; drop --headless (SDL_VIDEODRIVER=offscreen works without a "
          "display)");
      return false;
    }
    // A windowed run's frames follow the clock and its sound goes to the device.
    if (audioOutOpt->count() && !o.headless) {
      problems.Say("--audio-out needs --headless (a windowed run plays its sound)");
      return false;
    }
    return true;
  }

  void Store(AppOptions& o) const {
    if (framesOpt->count()) o.frames = frameCount;
    if (dtOpt->count()) o.fixedDt = static_cast<float>(dt);
    if (renderScaleOpt->count()) o.renderScale = static_cast<float>(scale);
    if (maxDensityOpt->count()) o.maxDensity = static_cast<float>(density);
    if (stageOpt->count()) o.stage = stageIndex;
    if (atFrameOpt->count()) o.screenshotFrame = shotFrame;
    if (levelsOpt->count()) o.levels = levelCount;
    if (crowdOpt->count()) o.crowd = crowdCount;
    if (aimNoiseOpt->count()) o.aimNoise = static_cast<float>(noise);
    if (safeOpt->count()) o.safeArea = insets;
    o.seed = seedValue;
    o.seedGiven = seedOpt->count() > 0;
    o.sizeGiven = sizeOpt->count() > 0;
  }
};

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CLI::App app{"Skydrop: aim the cannon, fire your allies through the gates, clear the platforms."};
  app.set_version_flag("--version", "skydrop 0.1");
  CommandLine result;
  AppOptions& o = result.options;
  Given given;
  given.Declare(app, o);

  std::string checkDir;
  CLI::App* check =
      app.add_subcommand("check", "Check every scene and template; exit 1 on problems");
  auto* checkDirOpt = check->add_option("dir", checkDir, "Data folder (default: data)");

  result.exitCode = 2;
  // CLI11 reads argv[0] unconditionally; a program can be started with no arguments at all.
  const char* const noArgs[] = {"skydrop", nullptr};
  if (argc < 1 || !argv || !argv[0]) {
    argc = 1;
    argv = noArgs;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // --help, --help-all or --version: CLI11 prints it and says the exit code.
    result.exitCode = app.exit(e, out, err);
    return result;
  } catch (const CLI::Error& e) {
    // One line like the checks below, rather than CLI11's two.
    err << "skydrop: " << e.what() << " (see --help)\n";
    return result;
  }

  Problems problems(err);
  if (check->parsed()) {
    RefuseEmpty(problems, checkDirOpt, "check", checkDir, "a data folder");
    if (problems.Any()) return result;
    result.action = CommandLine::Action::Check;
    result.checkDir = checkDir;
    result.exitCode = 0;
    return result;
  }

  given.ReadValues(problems, o);
  if (problems.Any() || !given.CheckCombinations(problems, o)) return result;
  given.Store(o);
  result.action = CommandLine::Action::Play;
  result.exitCode = 0;
  return result;
}

}  // namespace sky
