/*
 * Replaces every global operator new and delete with versions that call malloc or aligned_alloc
 * and update three atomic counters: live usable bytes, the number of allocations, and the peak of
 * live bytes. Heap copies the counters into a snapshot, and ResetHeapPeak restarts the peak at the
 * current live figure. A caller takes a snapshot, resets the peak, runs its work, then reads the
 * peak less the earlier live bytes.
 */
#include "bench/heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace tw_bench {
namespace {

// Usable sizes, so that a block is counted the same at allocation and at release whichever
// form of delete (sized or not) returns it.
std::atomic<std::int64_t> live_bytes{0};
// Only ever grows: Release leaves it alone, so it counts calls, not blocks held.
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::int64_t> peak_bytes{0};

void* Count(void* block) {
  // A null from malloc becomes bad_alloc, as a throwing operator new must report failure.
  if (!block) throw std::bad_alloc();
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  const std::int64_t live = live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = peak_bytes.load(std::memory_order_relaxed);
  // Raises the peak only while live exceeds it; a failed exchange reloads peak, so of two racing
  // raises the larger stays.
  while (live > peak && !peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Release(void* block) noexcept {
  // Deleting null counts nothing.
  if (!block) return;
  live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                       std::memory_order_relaxed);
  std::free(block);
}

void* Aligned(std::size_t size, std::align_val_t align) {
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment: size 10 with alignment 64 rounds to 64, and
  // size 0 is given one alignment's worth.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

}  // namespace

HeapSnapshot Heap() {
  return {live_bytes.load(std::memory_order_relaxed), allocations.load(std::memory_order_relaxed),
          peak_bytes.load(std::memory_order_relaxed)};
}

void ResetHeapPeak() {
  peak_bytes.store(live_bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace tw_bench

// Size 0 becomes 1, so malloc is asked for a real block and new still returns a distinct pointer.
void* operator new(std::size_t size) { return tw_bench::Count(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return tw_bench::Count(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t align) {
  return tw_bench::Count(tw_bench::Aligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return tw_bench::Count(tw_bench::Aligned(size, align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    // The nothrow forms go through the counting throwing forms and turn their bad_alloc into
    // nullptr.
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
// Every delete form ends in Release, which measures the block by its usable size, so the size and
// alignment arguments are not needed.
void operator delete(void* block) noexcept { tw_bench::Release(block); }
void operator delete[](void* block) noexcept { tw_bench::Release(block); }
void operator delete(void* block, std::size_t) noexcept { tw_bench::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { tw_bench::Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { tw_bench::Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { tw_bench::Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  tw_bench::Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  tw_bench::Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept { tw_bench::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { tw_bench::Release(block); }
