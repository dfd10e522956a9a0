// The calendar clock, a platform service: whole seconds since 1970-01-01 00:00 UTC. In production
// it is the C runtime's time(nullptr); the simulation links a virtual clock in its place.
#ifndef TARNWICK_SRC_HOST_CLOCK_H_
#define TARNWICK_SRC_HOST_CLOCK_H_

#include <cstdint>

namespace tarnwick::platform {

std::int64_t CalendarSeconds();

}  // namespace tarnwick::platform

#endif  // TARNWICK_SRC_HOST_CLOCK_H_
