// The game's allocator, reached by lookup name ("FMemory.Malloc", "FMemory.Realloc",
// "FMemory.Free"). Every FString and TArray buffer the plugin builds or receives comes from and
// goes back to it.
#ifndef TARNWICK_SRC_HOST_GAME_MEMORY_H_
#define TARNWICK_SRC_HOST_GAME_MEMORY_H_

#include <cstddef>

namespace tarnwick::game {

// Returns a block of at least `size` bytes. Throws std::bad_alloc when the game has none.
void* Malloc(std::size_t size);
// Returns `block` (null allowed) to the game. A no-op for null.
void Free(void* block);
// Free for destructors: a failure cannot be reported there, so the block stays with the game.
void FreeNoThrow(void* block) noexcept;

}  // namespace tarnwick::game

#endif  // TARNWICK_SRC_HOST_GAME_MEMORY_H_
