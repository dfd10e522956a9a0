/*
 * Holds the process-wide logger and the two critical-line writers built on it. LogCritical writes
 * through the stored logger, or to standard error when there is none or the call throws.
 * LogRepeatedFailure and FlushHeldBackFailures share one RepeatGuard behind one mutex, created on
 * first use. Each takes its lines under the lock and writes them after releasing it, so
 * LogCritical never runs with the lock held.
 */
#include "src/core/plugin_log.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/core/repeat_guard.h"
#include "src/host/ark_api.h"
#include "src/host/clock.h"
#include "src/host/teardown_probe.h"

PluginLog& PluginLog::Get() {
  static PluginLog holder;
  return holder;
}

PluginLog::~PluginLog() { TW_NOTE_TEARDOWN("PluginLog"); }

namespace tarnwick {

void CreatePluginLogger() {
  PluginLog& holder = PluginLog::Get();
  const std::vector<spdlog::sink_ptr>& sinks = ArkApi::GetLogSinks();
  // Replacing the shared_ptr releases the previous logger once no copy fetched from the holder
  // still refers to it.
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

namespace {

struct GuardedLog {
  std::mutex lock;
  RepeatGuard guard;
};

GuardedLog& Guarded() {
  static GuardedLog guarded;
  return guarded;
}

}  // namespace

void LogRepeatedFailure(const std::string& message) noexcept {
  std::optional<std::string> line;
  try {
    GuardedLog& guarded = Guarded();
    std::lock_guard<std::mutex> hold(guarded.lock);
    line = guarded.guard.Admit(message, platform::CalendarSeconds());
  } catch (...) {
    line = message;  // without the guard, the line is written rather than lost
  }
  if (line) LogCritical(*line);
}

void FlushHeldBackFailures() noexcept {
  std::vector<std::string> lines;
  try {
    GuardedLog& guarded = Guarded();
    std::lock_guard<std::mutex> hold(guarded.lock);
    lines = guarded.guard.TakeHeldBack();
  } catch (...) {
    return;
  }
  for (const std::string& line : lines) LogCritical(line);
}

}  // namespace tarnwick
