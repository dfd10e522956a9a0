/*
 * Reads a game object's bit field from the 32-bit word at its address, by the rule stated on
 * BitField.
 */
#include <cstring>

#include "src/host/game_types.h"

std::uint32_t BitField::Read() const {
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)),
              sizeof(word));
  // Example: num_bits 1 shifts by 63 and gives mask 1; num_bits 0 shifts by 0 and gives all ones.
  const std::uint64_t mask = ~std::uint64_t{0} >> ((64 - num_bits) % 64);
  return static_cast<std::uint32_t>((word >> (bit_position % 32)) & mask);
}
