// The game's own logging facility: each message becomes a line of the engine's log (and so of
// the trace) at its level, with its text as given. A watcher can be attached (tests do) to see
// each message with its context object as well.
#pragma once

#include <functional>
#include <string_view>

#include "engine/fwd.h"

namespace sky {

class Logger {
 public:
  enum class LogLevel { Info = 0, Warning = 1, Error = 2 };
  using Watcher =
      std::function<void(std::string_view message, LogLevel level, const SceneObject* context)>;

  // Without a context the line goes to the engine log made last, if one still stands; with one,
  // to the log of the context's world.
  static void Log(std::string_view message, LogLevel level);
  static void Log(std::string_view message, LogLevel level, const SceneObject* context);

  // Sees every message besides the log. Pass an empty function to detach.
  static void SetWatcher(Watcher watcher);

 private:
  static Watcher& CurrentWatcher();
};

}  // namespace sky
