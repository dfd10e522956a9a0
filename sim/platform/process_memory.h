// The running process's memory as the system counts it: the resident set on Linux, the working
// set on Windows.
#ifndef TARNWICK_SIM_PLATFORM_PROCESS_MEMORY_H_
#define TARNWICK_SIM_PLATFORM_PROCESS_MEMORY_H_

namespace sim::platform {

// Resident memory now, in KiB.
long ResidentKiB();
// The most resident memory the process has held so far, in KiB.
long PeakResidentKiB();

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_PROCESS_MEMORY_H_
