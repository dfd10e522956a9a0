#include "src/core/contain.h"

#include <cstdio>
#include <string>

#include "src/core/plugin_log.h"

namespace tarnwick {

void LogContained(const Failure& failure, const char* reason) noexcept {
  try {
    std::string line(reason ? failure.with_reason : failure.unknown);
    if (reason) line += reason;
    if (failure.repeats) {
      LogRepeatedFailure(line);
    } else {
      LogCritical(line);
    }
  } catch (...) {
    // No memory for the line: its fixed part, where LogCritical writes when it cannot log.
    const std::string_view text = reason ? failure.with_reason : failure.unknown;
    std::fprintf(stderr, "[Tarnwick][critical] %.*s\n", static_cast<int>(text.size()), text.data());
  }
}

}  // namespace tarnwick
