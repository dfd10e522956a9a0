// The table behind the game's weak references: a slot index plus the slot's serial number. A slot
// gets a new serial whenever its object leaves, so an old weak reference resolves to null.
#ifndef TARNWICK_SIM_GAME_OBJECT_TABLE_H_
#define TARNWICK_SIM_GAME_OBJECT_TABLE_H_

#include <cstdint>
#include <vector>

#include "sim/game/objects.h"

namespace sim {

class ObjectTable {
 public:
  void Add(UObject* object);
  void Remove(UObject* object);
  // The object in `index` if its serial still matches, else null.
  UObject* Resolve(std::int32_t index, std::int32_t serial) const;
  std::size_t size() const { return live_; }
  // Calls f(object) for every object in the table.
  template <class F>
  void ForEach(F f) const {
    for (UObject* object : objects_) {
      if (object) f(object);
    }
  }
  void Clear();

 private:
  // Slot i holds objects_[i] (null while free) and serials_[i]: apart, 12 bytes a slot, not 16.
  std::vector<UObject*> objects_;
  std::vector<std::int32_t> serials_;
  std::vector<std::int32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_OBJECT_TABLE_H_
