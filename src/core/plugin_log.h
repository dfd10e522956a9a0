// PluginLog: the process-wide holder of the plugin's logger. Created empty on first use; Load
// fills it. Users fetch the logger from here each time and keep no reference of their own.
#ifndef TARNWICK_SRC_CORE_PLUGIN_LOG_H_
#define TARNWICK_SRC_CORE_PLUGIN_LOG_H_

#include <spdlog/logger.h>

#include <memory>

class PluginLog {
 public:
  // The single holder, created on the first call (safe against concurrent first calls).
  static PluginLog& Get();

  PluginLog(const PluginLog&) = delete;
  PluginLog& operator=(const PluginLog&) = delete;
  ~PluginLog();

  std::shared_ptr<spdlog::logger> logger;

 private:
  PluginLog() = default;
};

namespace tarnwick {

// Creates the "Tarnwick" logger over copies of the host's sink handles (not entered into
// spdlog's registry), pattern "%D %R [%n][%l] %v" in local time, flushed at info and above, and
// stores it in PluginLog, releasing any previous one.
void CreatePluginLogger();

// Writes one critical line through PluginLog. Never throws: with no logger, the line goes to
// standard error instead. A sink that throws loses the line and the other sinks still get it; the
// logger's error handler (spdlog's own) notes the failure on standard error, at most once a second.
void LogCritical(const std::string& message) noexcept;

// Writes one critical line for a failure that was contained and can repeat (one per creature, one
// per mating), through the repeat guard: the first of each distinct message at once, then at most
// one a minute of the plugin's clock, with the number of repeats held back in between.
void LogRepeatedFailure(const std::string& message) noexcept;

// Writes the repeat counts the guard still holds back, so that none is lost when the plugin stops.
void FlushHeldBackFailures() noexcept;

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_PLUGIN_LOG_H_
