#include "src/core/string_set.h"

#include <cstring>
#include <functional>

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

std::size_t StringSet::Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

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
