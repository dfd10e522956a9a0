// Failure containment at the edges the host calls: the entry point, the detours, the timer's tick
// and its tasks, the command handlers. Nothing thrown there may reach the game or the host; each
// failure is logged once through the plugin's log, and the caller falls back.
#ifndef TARNWICK_SRC_CORE_CONTAIN_H_
#define TARNWICK_SRC_CORE_CONTAIN_H_

#include <exception>
#include <string_view>
#include <utility>

namespace tarnwick {

// The log line of one contained failure.
struct Failure {
  // Followed by what() of a std::exception.
  std::string_view with_reason;
  // The whole line for anything else thrown.
  std::string_view unknown;
  // True for a failure that can come once per creature or per mating: written through the repeat
  // guard (LogRepeatedFailure). Otherwise every occurrence is written (LogCritical).
  bool repeats = false;
};

// Writes the line of `failure`; `reason` is what() of the std::exception thrown, or null for
// anything else. Never throws.
void LogContained(const Failure& failure, const char* reason) noexcept;

// Runs `step()`. Returns true when it returned, false when it threw: then the failure is logged
// and nothing leaves. Never throws.
template <class Step>
bool Contain(const Failure& failure, Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (const std::exception& error) {
    LogContained(failure, error.what());
  } catch (...) {
    LogContained(failure, nullptr);
  }
  return false;
}

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_CONTAIN_H_
