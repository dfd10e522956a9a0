// A set of byte strings with an exact membership test whose cost does not grow with the set: the
// form in which a list setting of the configuration is consulted on the game thread.
#ifndef TARNWICK_SRC_CORE_STRING_SET_H_
#define TARNWICK_SRC_CORE_STRING_SET_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class StringSet {
 public:
  // Empties the set; keeps its storage.
  void Clear();
  // Room for `count` strings of `bytes` bytes in all, so that inserting them allocates nothing.
  void Reserve(std::size_t count, std::size_t bytes);
  // Adds a copy of `text`; a string already in the set is kept once.
  void Insert(std::string_view text);
  // True when the set holds exactly these bytes (same length, same bytes, case-sensitive).
  bool Contains(std::string_view text) const;
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  struct Slot {
    std::size_t hash;
    std::size_t offset;          // into bytes_
    std::size_t length = kFree;  // kFree: an unused slot
  };

  static std::size_t Hash(std::string_view text);
  std::string_view At(const Slot& slot) const { return {bytes_.data() + slot.offset, slot.length}; }
  // Open addressing with linear probing over a power-of-two table at most half full.
  void Rehash(std::size_t slots);
  void Place(const Slot& slot);

  std::string bytes_;  // every string back to back
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace tarnwick

#endif  // TARNWICK_SRC_CORE_STRING_SET_H_
