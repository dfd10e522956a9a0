/*
 * Widens the C runtime's time_t result to a signed 64-bit count.
 */
#include <ctime>

#include "src/host/clock.h"

namespace tarnwick::platform {

std::int64_t CalendarSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace tarnwick::platform
