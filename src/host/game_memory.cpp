#include "src/host/game_memory.h"

#include <new>

#include "src/host/game_members.h"

namespace tarnwick::game {

void* Malloc(std::size_t size) {
  void* block = Call(kMalloc, size, std::uint32_t{0});
  if (!block) throw std::bad_alloc();
  return block;
}

void Free(void* block) {
  if (block) Call(kFree, block);
}

void FreeNoThrow(void* block) noexcept {
  try {
    Free(block);
  } catch (...) {
    // Nothing to report to from a destructor.
  }
}

}  // namespace tarnwick::game
