// Storage for the game's objects of one type, in blocks of kBlockObjects: an object costs its own
// size and no heap block of its own, and the place of one that went takes the next one made. A
// map of a million creatures makes a thousand allocations for them instead of a million.
#ifndef TARNWICK_SIM_GAME_OBJECT_POOL_H_
#define TARNWICK_SIM_GAME_OBJECT_POOL_H_

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace sim {

template <class T>
class ObjectPool {
 public:
  static constexpr std::size_t kBlockObjects = 1024;

  ObjectPool() = default;
  // Frees the storage. REQUIRES: every object made has been freed.
  ~ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A new T, constructed from `args` in a free place. Throws what the allocation or T's
  // constructor throws, with nothing taken.
  template <class... Args>
  T* Make(Args&&... args) {
    Slot* slot = Take();
    try {
      return ::new (static_cast<void*>(slot->bytes)) T(std::forward<Args>(args)...);
    } catch (...) {
      GiveBack(slot);
      throw;
    }
  }

  // Destroys `object`, made by this pool, and keeps its place for the next.
  void Free(T* object) noexcept {
    object->~T();
    GiveBack(reinterpret_cast<Slot*>(object));
  }

 private:
  union Slot {
    Slot* next_free;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  Slot* Take() {
    if (free_) return std::exchange(free_, free_->next_free);
    if (used_ == kBlockObjects) {
      blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kBlockObjects));
      used_ = 0;
    }
    return &blocks_.back()[used_++];
  }
  void GiveBack(Slot* slot) noexcept {
    slot->next_free = free_;
    free_ = slot;
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::size_t used_ = kBlockObjects;  // places taken in the last block
  Slot* free_ = nullptr;              // places of objects that went, newest first
};

}  // namespace sim

#endif  // TARNWICK_SIM_GAME_OBJECT_POOL_H_
