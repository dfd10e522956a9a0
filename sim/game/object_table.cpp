/*
 * Keeps the slot vectors of ObjectTable. Add reuses the most recently freed slot or appends one,
 * bumps that slot's serial and stamps index and serial on the object. Remove frees the slot and
 * bumps the serial again, so a weak reference taken earlier no longer passes Resolve.
 */
#include "sim/game/object_table.h"

namespace sim {

void ObjectTable::Add(UObject* object) {
  std::size_t index;
  if (!free_.empty()) {
    index = static_cast<std::size_t>(free_.back());
    free_.pop_back();
  } else {
    index = objects_.size();
    objects_.push_back(nullptr);
    // If the serial's push_back throws, the object slot is popped so both vectors keep the same
    // length.
    try {
      serials_.push_back(0);
    } catch (...) {
      objects_.pop_back();
      throw;
    }
  }
  objects_[index] = object;
  // Serials start at 0 and the first Add makes 1, so a slot's serial goes 1 on add, 2 on remove, 3
  // on the next add.
  const std::int32_t serial = ++serials_[index];
  object->index = static_cast<std::int32_t>(index);
  object->serial = serial;
  ++live_;
}

void ObjectTable::Remove(UObject* object) {
  // An object outside the table, or already removed, is ignored: its index is out of range or its
  // slot holds another object or null.
  if (object->index < 0 || static_cast<std::size_t>(object->index) >= objects_.size()) return;
  const auto index = static_cast<std::size_t>(object->index);
  if (objects_[index] != object) return;
  objects_[index] = nullptr;
  ++serials_[index];
  free_.push_back(object->index);
  --live_;
}

UObject* ObjectTable::Resolve(std::int32_t index, std::int32_t serial) const {
  if (index < 0 || static_cast<std::size_t>(index) >= objects_.size()) return nullptr;
  const auto slot = static_cast<std::size_t>(index);
  return serials_[slot] == serial ? objects_[slot] : nullptr;
}

void ObjectTable::Clear() {
  objects_.clear();
  serials_.clear();
  free_.clear();
  live_ = 0;
}

}  // namespace sim
