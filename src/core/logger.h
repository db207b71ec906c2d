// The game's own logging facility. In this game every message is dropped; a watcher can be
// attached (tests do) to see what would have been logged.
#pragma once

#include <functional>
#include <string_view>

#include "platform/fwd.h"

namespace sky {

class Logger {
 public:
  enum class LogLevel { Info = 0, Warning = 1, Error = 2 };
  using Watcher =
      std::function<void(std::string_view message, LogLevel level, const SceneObject* context)>;

  static void Log(std::string_view message, LogLevel level);
  static void Log(std::string_view message, LogLevel level, const SceneObject* context);

  // Not an output: messages still go nowhere. Pass an empty function to detach.
  static void SetWatcher(Watcher watcher);

 private:
  static Watcher& CurrentWatcher();
};

}  // namespace sky
