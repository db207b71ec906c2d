// The program's entry: the command line, the engine set-up and the frame loop, windowed or
// headless.
#pragma once

#include <string>

#include "platform/app/command_line.h"

namespace sky {

// Exit codes: 0 played or checked fine, 1 data problems, 2 bad command line or input script,
// 3 no window or GL context, 4 the trace could not be written to the end.
int RunApp(int argc, char** argv);

// The settings file used when none is given: $XDG_DATA_HOME/skydrop/settings.db, or the same
// under ~/.local/share.
std::string DefaultSettingsPath();
// The data folder used when none is given: ./data when it holds a build list, else the one in
// the source tree the program was built from.
std::string DefaultDataDir();

// Plays with parsed options; returns the exit code.
int Play(const AppOptions& options);
int Check(const std::string& dataDir);

}  // namespace sky
