// Linked into the simulated build of the plugin in place of the C runtime's clock.
#include "sim/host/clock.h"
#include "src/host/clock.h"

namespace tarnwick::platform {

std::int64_t CalendarSeconds() { return sim::ClockNow(); }

}  // namespace tarnwick::platform
