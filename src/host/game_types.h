// The game's types as the plugin sees them. Game objects are opaque: the plugin never looks
// inside one, it reaches fields and functions by lookup name (game_access.h).
#ifndef TARNWICK_SRC_HOST_GAME_TYPES_H_
#define TARNWICK_SRC_HOST_GAME_TYPES_H_

#include <cstdint>

// Opaque game classes. Only the game (or the simulation) completes them.
struct UObject;
struct UClass;
struct UWorld;
struct AActor;
struct USceneComponent;
struct APrimalDinoCharacter;
struct ADroppedItem;
struct UPrimalItem;
struct APlayerController;
struct AShooterPlayerController;
struct RCONClientConnection;

// Three 32-bit floats, a location in the game's distance units.
struct FVector {
  float X = 0;
  float Y = 0;
  float Z = 0;
};

// The colour the game's chat function takes: linear light, each channel 0.0 to 1.0.
struct ChatColor {
  float R = 0;
  float G = 0;
  float B = 0;
  float A = 0;
};

// The game's weak object reference: an 8-byte value filled and resolved only by game functions
// ("FWeakObjectPtr.operator=", "FWeakObjectPtr.Get"); copied freely, never looked inside.
struct FWeakObjectPtr {
  std::int32_t opaque_index = 0;
  std::int32_t opaque_serial = 0;
};
static_assert(sizeof(FWeakObjectPtr) == 8);

template <class T>
struct TWeakObjectPtr : FWeakObjectPtr {};

// Where a bit of a game object lives. Read() applies the game's rule: the 32-bit word at the
// address, shifted right by the position modulo 32, masked by all ones over 64 bits shifted right
// by (64 - bits) modulo 64, taken over 32 bits.
struct BitField {
  std::uint64_t offset = 0;
  std::uint32_t bit_position = 0;
  std::uint64_t num_bits = 0;

  std::uint32_t Read() const;
};

namespace EServerOctreeGroup {
// The game's groups of its actor octree; the plugin passes them as plain numbers.
enum Type : std::int32_t {};
}  // namespace EServerOctreeGroup

#endif  // TARNWICK_SRC_HOST_GAME_TYPES_H_
