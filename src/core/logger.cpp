/*
 * Forwards each message to the one attached watcher, or drops it when none is set.
 */
#include "core/logger.h"

namespace sky {

Logger::Watcher& Logger::CurrentWatcher() {
  // Built on first use, so logging works even during static initialization.
  static Watcher watcher;
  return watcher;
}

void Logger::SetWatcher(Watcher watcher) {
  CurrentWatcher() = std::move(watcher);
}

void Logger::Log(std::string_view message, LogLevel level) {
  Log(message, level, nullptr);
}

void Logger::Log(std::string_view message, LogLevel level, const SceneObject* context) {
  if (const Watcher& watcher = CurrentWatcher()) watcher(message, level, context);
}

}  // namespace sky
