/*
 * Backs each game block with std::malloc and records every live pointer with its requested size in
 * a map, all under one mutex. Calls on pointers missing from the map go to NoteMisuse and are
 * never passed to free or realloc. A countdown set by FailAfter makes Malloc and Realloc return
 * null. Reset, also run by the destructor, frees what is left.
 */
#include "sim/game/allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim {

namespace {
std::string Describe(const char* what, const void* block) {
  std::ostringstream out;
  out << what << " " << block;
  return out.str();
}
}  // namespace

GameAllocator::~GameAllocator() { Reset(); }

void* GameAllocator::Malloc(std::size_t size, std::uint32_t /*alignment*/) {
  std::lock_guard<std::mutex> guard(lock_);
  if (fail_after_ == 0) return nullptr;
  if (fail_after_ > 0) --fail_after_;
  // Size 0 still gets a one-byte block, so it has its own pointer, recorded with size 0. A
  // negative fail_after_ never fails; after FailAfter(2), two allocations succeed and the third
  // returns null.
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  live_.emplace(block, size);
  live_bytes_ += size;
  ++total_;
  return block;
}

void* GameAllocator::Realloc(void* block, std::size_t size) {
  // This happens before taking the lock, since Malloc takes it itself and std::mutex is not
  // recursive.
  if (!block) return Malloc(size, 0);
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = live_.find(block);
  if (it == live_.end()) {
    NoteMisuse(Describe("FMemory.Realloc of a block the game did not hand out:", block));
    return nullptr;
  }
  // The countdown is checked only after the block is found, so realloc of an unknown block uses
  // none of it; on failure the old block stays live and recorded.
  if (fail_after_ == 0) return nullptr;
  if (fail_after_ > 0) --fail_after_;
  void* grown = std::realloc(block, size ? size : 1);
  if (!grown) return nullptr;
  // The old size is read through `it` before the erase, and erasing before the emplace keeps the
  // record right when realloc returns the same pointer.
  live_bytes_ = live_bytes_ - it->second + size;
  live_.erase(it);
  live_.emplace(grown, size);
  ++total_;
  return grown;
}

void GameAllocator::Free(void* block) {
  if (!block) return;
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = live_.find(block);
  if (it == live_.end()) {
    NoteMisuse(
        Describe("FMemory.Free of a block that is not live (double or foreign free):", block));
    return;
  }
  live_bytes_ -= it->second;
  live_.erase(it);
  std::free(block);
}

std::size_t GameAllocator::LiveBlocks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return live_.size();
}

std::size_t GameAllocator::LiveBytes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return live_bytes_;
}

std::uint64_t GameAllocator::TotalAllocations() const {
  std::lock_guard<std::mutex> guard(lock_);
  return total_;
}

std::vector<std::string> GameAllocator::Misuse() const {
  std::lock_guard<std::mutex> guard(lock_);
  return misuse_;
}

void GameAllocator::FailAfter(std::int64_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  fail_after_ = count;
}

void GameAllocator::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [block, size] : live_) std::free(block);
  live_.clear();
  live_bytes_ = 0;
  total_ = 0;
  fail_after_ = -1;
  misuse_.clear();
}

void GameAllocator::NoteMisuse(std::string what) {
  std::fprintf(stderr, "[sim] allocator misuse: %s\n", what.c_str());
  misuse_.push_back(std::move(what));
}

}  // namespace sim
