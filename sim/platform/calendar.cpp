/*
 * Converts epoch seconds to broken-down UTC or local time through each platform's reentrant call.
 */
#include "sim/platform/calendar.h"

namespace sim::platform {

std::tm UtcCalendar(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  // Zeroed first, and the conversion's result is not checked.
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &t);
#else
  gmtime_r(&t, &parts);
#endif
  return parts;
}

std::tm LocalCalendar(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &t);
#else
  localtime_r(&t, &parts);
#endif
  return parts;
}

}  // namespace sim::platform
