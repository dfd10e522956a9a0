// The simulated game allocator ("FMemory.Malloc", "FMemory.Realloc", "FMemory.Free"). It keeps
// an account of live blocks and records every misuse (double free, free of a foreign pointer,
// realloc of one) instead of corrupting memory, so a test can demand a clean, balanced account.
#ifndef TARNWICK_SIM_GAME_ALLOCATOR_H_
#define TARNWICK_SIM_GAME_ALLOCATOR_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/host/host_export.h"

namespace sim {

class ARK_API GameAllocator {
 public:
  GameAllocator() = default;
  ~GameAllocator();
  GameAllocator(const GameAllocator&) = delete;
  GameAllocator& operator=(const GameAllocator&) = delete;

  // Null when the fault switch says the game is out of memory.
  void* Malloc(std::size_t size, std::uint32_t alignment);
  void* Realloc(void* block, std::size_t size);
  void Free(void* block);

  std::size_t LiveBlocks() const;
  std::size_t LiveBytes() const;
  std::uint64_t TotalAllocations() const;
  // Every misuse seen since the last Reset, one line each.
  std::vector<std::string> Misuse() const;

  // The next `count` allocations succeed, then every allocation fails until cleared (-1).
  void FailAfter(std::int64_t count);

  // Forgets live blocks (freeing them) and misuse. Only for a fresh world between tests.
  void Reset();

 private:
  void NoteMisuse(std::string what);  // REQUIRES: lock_ held

  mutable std::mutex lock_;
  std::unordered_map<void*, std::size_t> live_;  // GUARDED_BY(lock_)
  std::size_t live_bytes_ = 0;                   // GUARDED_BY(lock_)
  std::uint64_t total_ = 0;                      // GUARDED_BY(lock_)
  std::int64_t fail_after_ = -1;                 // GUARDED_BY(lock_)
  std::vector<std::string> misuse_;              // GUARDED_BY(lock_)
};

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_ALLOCATOR_H_
