#include "src/core/plugin_log.h"

#include <cstdio>

#include "src/core/teardown_probe.h"
#include "src/host/ark_api.h"

PluginLog& PluginLog::Get() {
  static PluginLog holder;
  return holder;
}

PluginLog::~PluginLog() { TW_NOTE_TEARDOWN("PluginLog"); }

namespace Tarnwick {

void CreatePluginLogger() {
  PluginLog& holder = PluginLog::Get();
  const std::vector<spdlog::sink_ptr>& sinks = ArkApi::GetLogSinks();
  holder.logger = std::make_shared<spdlog::logger>("Tarnwick", sinks.begin(), sinks.end());
  holder.logger->set_pattern("%D %R [%n][%l] %v", spdlog::pattern_time_type::local);
  holder.logger->flush_on(spdlog::level::info);
}

void LogCritical(const std::string& message) noexcept {
  try {
    if (const auto& logger = PluginLog::Get().logger) {
      logger->critical(message);
      return;
    }
  } catch (...) {
    // Fall through to standard error.
  }
  std::fprintf(stderr, "[Tarnwick][critical] %s\n", message.c_str());
}

}  // namespace Tarnwick
