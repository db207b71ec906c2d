#include "platform/services/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace sky {

Log::Log() {
  // Not registered with spdlog's registry: several engines (and tests) may each own a Log.
  logger_ = std::make_shared<spdlog::logger>(
      "skydrop", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  logger_->set_pattern("%H:%M:%S.%e %^%l%$ %v");
  logger_->set_level(spdlog::level::info);
}

Log::~Log() = default;

void Log::Write(LogLevel level, std::string_view text) {
  if (!quiet_) {
    spdlog::level::level_enum spdLevel = spdlog::level::info;
    if (level == LogLevel::Warning) spdLevel = spdlog::level::warn;
    if (level == LogLevel::Error) spdLevel = spdlog::level::err;
    logger_->log(spdLevel, "{}", text);
    if (level != LogLevel::Info) logger_->flush();
  }
  // A copy, so a listener that adds or removes listeners does not invalidate the iteration.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener(level, text);
}

int Log::AddListener(Listener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace sky
