// The simulation's virtual calendar clock. Game time moves only when the simulation says so, so
// tests and scenarios never sleep. The plugin reads it through its platform clock (the simulated
// build links clock_virtual.cpp in place of the C runtime's clock).
#ifndef TARNWICK_SIM_HOST_CLOCK_H_
#define TARNWICK_SIM_HOST_CLOCK_H_

#include <cstdint>

#include "src/host/host_export.h"

namespace sim {

ARK_API std::int64_t ClockNow();
ARK_API void ClockSet(std::int64_t seconds);
ARK_API void ClockAdvance(std::int64_t seconds);
// Calendar reads served since the last ClockSet, for measurements.
ARK_API std::uint64_t ClockReads();

// What a failing clock read throws: no std::exception, as a foreign runtime's error would not be.
struct ClockFault {};
// Fault switch: the next `reads` calendar reads throw ClockFault. ClockSet clears it.
ARK_API void ClockFailNext(int reads);

}  // namespace sim

#endif  // TARNWICK_SIM_HOST_CLOCK_H_
