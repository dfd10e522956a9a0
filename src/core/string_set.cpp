#include "src/core/string_set.h"

#include <cstdint>
#include <cstring>

namespace tarnwick {

namespace {

constexpr std::size_t kMinimumSlots = 16;

// The smallest power-of-two table that keeps `count` strings at most half full.
std::size_t SlotsFor(std::size_t count) {
  std::size_t slots = kMinimumSlots;
  while (slots / 2 < count) slots *= 2;
  return slots;
}

}  // namespace

std::size_t StringSet::Hash(std::string_view text) {
  // Eight bytes a step, each mixed in by a multiplication: the texts of one list share long
  // starts ("Blueprint'/Game/PrimalEarth/Dinos/") and ends ("_Character_BP'"), so every byte
  // counts, and the check hashes one path a creature. The mixing constants are SplitMix64's.
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::uint64_t hash = 0x9E3779B97F4A7C15ull * (size + 1);
  std::uint64_t word = 0;
  std::size_t at = 0;
  for (; at + sizeof word <= size; at += sizeof word) {
    std::memcpy(&word, bytes + at, sizeof word);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 31;
  }
  // The last bytes: the text's last eight again when it has eight (the length is in the hash),
  // else byte by byte.
  word = 0;
  if (at < size && size >= sizeof word) {
    std::memcpy(&word, bytes + size - sizeof word, sizeof word);
  } else {
    for (; at < size; ++at) word = word << 8 | static_cast<unsigned char>(bytes[at]);
  }
  hash = (hash ^ word) * 0x94D049BB133111EBull;
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

void StringSet::Clear() {
  bytes_.clear();
  for (Slot& slot : slots_) slot.length = kFree;
  size_ = 0;
}

void StringSet::Reserve(std::size_t count, std::size_t bytes) {
  bytes_.reserve(bytes);
  if (SlotsFor(count) > slots_.size()) Rehash(SlotsFor(count));
}

void StringSet::Insert(std::string_view text) {
  if (Contains(text)) return;
  if (SlotsFor(size_ + 1) > slots_.size()) Rehash(SlotsFor(size_ + 1));
  const Slot slot{Hash(text), bytes_.size(), text.size()};
  bytes_.append(text);
  Place(slot);
  ++size_;
}

bool StringSet::Contains(std::string_view text) const {
  if (size_ == 0) return false;
  const std::size_t hash = Hash(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.length == kFree) return false;
    if (slot.hash == hash && slot.length == text.size() &&
        (text.empty() || std::memcmp(bytes_.data() + slot.offset, text.data(), text.size()) == 0)) {
      return true;
    }
  }
}

void StringSet::Rehash(std::size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.length != kFree) Place(slot);
  }
}

void StringSet::Place(const Slot& slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].length != kFree) i = (i + 1) & mask;
  slots_[i] = slot;
}

}  // namespace tarnwick
