// Calendar time from seconds since the Unix epoch, thread-safe: gmtime_r/localtime_r on POSIX,
// gmtime_s/localtime_s on Windows.
#ifndef TARNWICK_SIM_PLATFORM_CALENDAR_H_
#define TARNWICK_SIM_PLATFORM_CALENDAR_H_

#include <cstdint>
#include <ctime>

namespace sim::platform {

std::tm UtcCalendar(std::int64_t seconds);
// In the process's time zone (TZ).
std::tm LocalCalendar(std::int64_t seconds);

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_CALENDAR_H_
