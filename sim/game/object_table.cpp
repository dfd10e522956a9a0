#include "sim/game/object_table.h"

namespace sim {

void ObjectTable::Add(UObject* object) {
  std::int32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::int32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  slot.object = object;
  ++slot.serial;
  object->index = index;
  object->serial = slot.serial;
  ++live_;
}

void ObjectTable::Remove(UObject* object) {
  if (object->index < 0 || static_cast<std::size_t>(object->index) >= slots_.size()) return;
  Slot& slot = slots_[static_cast<std::size_t>(object->index)];
  if (slot.object != object) return;
  slot.object = nullptr;
  ++slot.serial;
  free_.push_back(object->index);
  --live_;
}

UObject* ObjectTable::Resolve(std::int32_t index, std::int32_t serial) const {
  if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return nullptr;
  const Slot& slot = slots_[static_cast<std::size_t>(index)];
  return slot.serial == serial ? slot.object : nullptr;
}

void ObjectTable::Clear() {
  slots_.clear();
  free_.clear();
  live_ = 0;
}

}  // namespace sim
