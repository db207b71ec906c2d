// The program's command line: what the arguments ask for (play with options, check a data folder
// or exit at once with a code), read without touching the file system or starting anything, so
// tests and the fuzz target can call it in-process.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace sky {

struct AppOptions {
  bool headless = false;
  std::optional<int64_t> frames;
  uint64_t seed = 0;
  bool seedGiven = false;  // --seed was on the command line (a recorded run's seed yields to it)
  std::optional<float> fixedDt;
  std::string inputFile;
  // --record FILE: the run's pointer input, written as an input script at each level's end and
  // at the end of the run.
  std::string recordFile;
  std::string traceFile;
  std::string dataDir;
  std::string settingsFile;
  std::optional<int> stage;
  int width = 720, height = 1280;
  bool sizeGiven = false;
  // --safe-area T,R,B,L: pixels of the screen's edges the UI keeps out of, as a phone's notch and
  // home bar would have it; none by default on the desktop.
  std::optional<std::array<int, 4>> safeArea;
  // Samples per pixel of the window's multisampling: 0 (off), 2, 4 or 8; headless ignores it.
  int msaa = 4;
  // --msaa was given: the samples stay as asked, never dropped for speed.
  bool msaaGiven = false;
  // --render-scale: the scene at this fixed share (0.25 to 1) of the window's pixels along each
  // side; without it the window chooses, under --max-density pixels per point (0.5 to 8).
  std::optional<float> renderScale;
  std::optional<float> maxDensity;
  std::string screenshotFile;
  // --at-frame: the frame of the screenshot and of the scene dump alike.
  int64_t screenshotFrame = -1;
  std::string dumpFile;      // the scene as JSON at the end of frame --at-frame
  std::string audioOutFile;  // headless: the run's mix as a WAV file, exactly dt per frame
  // --inspect PATH[#FIELD=JSON]: opens the inspector (windowed) on that object at the start,
  // setting the first of its fields so named, as an edit in the inspector would.
  std::string inspect;
  std::string socialInit = "ok";  // how the social client's initialisation ends: ok, fail, never
  bool autoplay = false;          // a player driven from code plays the stages
  // With autoplay: which player, "best" (waits for the best shot, aims exactly) or "human".
  std::string autoplayPlayer = "best";
  std::optional<float> aimNoise;  // with the human player: its release error in pixels (sigma)
  // Plays build.json's "playable" build: its scenes only, settings kept in memory unless
  // --settings names a file, and a link to the full game at the end.
  bool playable = false;
  std::optional<int> levels;  // with autoplay: levels to play before the run ends
  std::optional<int> crowd;   // allies of the one big group fired at the first platform
};

struct CommandLine {
  enum class Action { Play, Check, Exit };
  Action action = Action::Exit;
  AppOptions options;    // Play
  std::string checkDir;  // Check; empty: the default data folder
  int exitCode = 0;      // Exit: 0 after --help or --version, 2 after a bad command line
};

// Whole numbers are decimal digits only: no sign, no spaces, no 0x; leading zeros are decimal
// (020 is twenty). A value out of an option's range is refused, never clamped; so is a number
// that is not finite, an empty file or folder name and any text after the value. Help and version
// text go to `out`; a bad command line prints one line to `err` naming the option and the text.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);

}  // namespace sky
