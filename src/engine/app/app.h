// The program's entry: the command line, the engine set-up and the frame loop, windowed or
// headless.
#pragma once

#include <functional>
#include <string>

#include "engine/app/command_line.h"
#include "engine/fwd.h"

namespace sky {

// What the program built on the engine adds to a run; the engine names none of its types.
struct AppHooks {
  // After the first scene was entered, before the first frame (e.g. a player driven from code).
  std::function<void(World&, const AppOptions&)> beforeFirstFrame;
};

// Exit codes: 0 played or checked fine, 1 data problems, 2 bad command line or input script,
// 3 no window or GL context, 4 the trace or the --audio-out file could not be written to the end.
// 1 also for a run the hooks ended as failed (an autoplay level that got stuck).
int RunApp(int argc, char** argv, const AppHooks& hooks = {});

// The settings file used when none is given: $XDG_DATA_HOME/skydrop/settings.db, or the same
// under ~/.local/share.
std::string DefaultSettingsPath();
// The data folder used when none is given: ./data when it holds a build list, else the one in
// the source tree the program was built from.
std::string DefaultDataDir();

// Plays with parsed options; returns the exit code.
int Play(const AppOptions& options, const AppHooks& hooks = {});
int Check(const std::string& dataDir);

}  // namespace sky
