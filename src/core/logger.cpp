#include "core/logger.h"

#include "engine/scene/scene_object.h"
#include "engine/services/log.h"
#include "engine/world.h"

namespace sky {

namespace {

sky::LogLevel EngineLevel(Logger::LogLevel level) {
  switch (level) {
    case Logger::LogLevel::Info:
      return sky::LogLevel::Info;
    case Logger::LogLevel::Warning:
      return sky::LogLevel::Warning;
    case Logger::LogLevel::Error:
      return sky::LogLevel::Error;
  }
  return sky::LogLevel::Error;  // a level out of the enumeration is not to be missed
}

}  // namespace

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
  sky::Log* log = context ? &context->GetWorld().Log() : sky::Log::Latest();
  if (log) log->Write(EngineLevel(level), message);
}

}  // namespace sky
