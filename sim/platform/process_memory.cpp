/*
 * Reads the process's current and peak resident memory in KiB. On Windows it takes the working-set
 * counters of GetProcessMemoryInfo, and elsewhere it reads /proc/self/statm and getrusage.
 */
#include "sim/platform/process_memory.h"

#ifdef _WIN32
#include "sim/platform/windows_lean.h"
// psapi.h needs windows.h before it.
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace sim::platform {

#ifdef _WIN32

namespace {
PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters;
}
}  // namespace

long ResidentKiB() { return static_cast<long>(MemoryCounters().WorkingSetSize / 1024); }
long PeakResidentKiB() { return static_cast<long>(MemoryCounters().PeakWorkingSetSize / 1024); }

#else

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  // The first two fields are total and resident size, both in pages; if the read fails both stay 0
  // and the result is 0.
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Returned as is: Linux already counts ru_maxrss in KiB.
  return usage.ru_maxrss;
}

#endif

}  // namespace sim::platform
