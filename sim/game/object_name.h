// A game object's name, kept in place up to kInline bytes and on the heap beyond: every name a
// populate event gives ("populate12-3456789") fits in place, so a million creatures' names cost
// no allocation and 24 bytes each.
#ifndef TARNWICK_SIM_GAME_OBJECT_NAME_H_
#define TARNWICK_SIM_GAME_OBJECT_NAME_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "src/host/host_export.h"

namespace sim {

// Exported: the simulated host and game are one library, and tests build names of their own.
class ARK_API ObjectName {
 public:
  static constexpr std::size_t kInline = 23;

  ObjectName() noexcept : bytes_{} {}
  ~ObjectName() { Release(); }
  ObjectName(const ObjectName&) = delete;
  ObjectName& operator=(const ObjectName&) = delete;

  // Takes a copy of `text`. Throws std::bad_alloc, with the name as it was, for a long text that
  // finds no memory.
  ObjectName& operator=(std::string_view text);

  std::string_view view() const noexcept {
    if (bytes_[kTag] != kOnHeap) return {reinterpret_cast<const char*>(bytes_), bytes_[kTag]};
    const char* data;
    std::size_t size;
    std::memcpy(&data, bytes_, sizeof data);
    std::memcpy(&size, bytes_ + sizeof data, sizeof size);
    return {data, size};
  }
  std::string str() const { return std::string(view()); }

 private:
  // The last byte tells: the size of a name kept in place, or kOnHeap, with the heap's pointer
  // and size in the first sixteen bytes.
  static constexpr std::size_t kTag = kInline;
  static constexpr unsigned char kOnHeap = 0xFF;
  void Release() noexcept;

  alignas(char*) unsigned char bytes_[kInline + 1];
};
static_assert(sizeof(ObjectName) == 24);

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_OBJECT_NAME_H_
