// Counts the bench binary's heap traffic: every global operator new and delete in the process
// (the plugin library loaded through the simulated loader included) goes through the counting
// versions in heap_count.cpp.
#ifndef TARNWICK_BENCH_HEAP_COUNT_H_
#define TARNWICK_BENCH_HEAP_COUNT_H_

#include <cstdint>

namespace tw_bench {

struct HeapSnapshot {
  std::int64_t live_bytes;    // usable bytes of the blocks currently held
  std::uint64_t allocations;  // operator new calls so far
  std::int64_t peak_bytes;    // the most live_bytes has been since the last ResetHeapPeak
};

HeapSnapshot Heap();
// Starts a new peak from the bytes held now.
void ResetHeapPeak();

}  // namespace tw_bench

#endif  // TARNWICK_BENCH_HEAP_COUNT_H_
