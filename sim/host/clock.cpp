#include "sim/host/clock.h"

#include <atomic>

namespace sim {

namespace {
// A fixed, arbitrary calendar reading, so runs are repeatable unless a scenario sets the clock.
constexpr std::int64_t kDefaultStart = 1'700'000'000;
std::atomic<std::int64_t> now{kDefaultStart};
std::atomic<std::uint64_t> reads{0};
std::atomic<int> failing_reads{0};
}  // namespace

std::int64_t ClockNow() {
  if (failing_reads.load(std::memory_order_relaxed) > 0 && failing_reads.fetch_sub(1) > 0) {
    throw ClockFault{};
  }
  reads.fetch_add(1, std::memory_order_relaxed);
  return now.load(std::memory_order_relaxed);
}
void ClockSet(std::int64_t seconds) {
  now.store(seconds);
  reads.store(0);
  failing_reads.store(0);
}
void ClockAdvance(std::int64_t seconds) { now.fetch_add(seconds); }
std::uint64_t ClockReads() { return reads.load(); }
void ClockFailNext(int reads_to_fail) { failing_reads.store(reads_to_fail); }

}  // namespace sim
