// TArray: the game's growable array, here only as the game hands it out (a query result): a data
// pointer on the game's allocator, a signed 32-bit count (0 or less is empty) and a capacity. The
// holder owns the storage and returns it to the game exactly once. Layout is the game's.
#ifndef TARNWICK_SRC_HOST_TARRAY_H_
#define TARNWICK_SRC_HOST_TARRAY_H_

#include <cstdint>
#include <span>
#include <utility>

#include "src/host/game_memory.h"

template <class T>
class TArray {
 public:
  TArray() noexcept = default;
  // Takes ownership of `data`, which must come from the game's allocator (or be null).
  TArray(T* data, std::int32_t count, std::int32_t max) noexcept
      : data_(data), count_(count), max_(max) {}
  TArray(const TArray&) = delete;
  TArray& operator=(const TArray&) = delete;
  TArray(TArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        count_(std::exchange(other.count_, 0)),
        max_(std::exchange(other.max_, 0)) {}
  TArray& operator=(TArray&& other) noexcept {
    if (this != &other) {
      Reset();
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
      max_ = std::exchange(other.max_, 0);
    }
    return *this;
  }
  ~TArray() { Reset(); }

  // Returns the storage to the game (only when there is a buffer) and leaves the array empty.
  void Reset() noexcept {
    tarnwick::game::FreeNoThrow(data_);
    data_ = nullptr;
    count_ = max_ = 0;
  }

  T* GetData() const { return data_; }
  std::int32_t Num() const { return count_; }
  bool IsEmpty() const { return count_ <= 0 || !data_; }
  std::span<T> Items() const {
    return IsEmpty() ? std::span<T>() : std::span<T>(data_, static_cast<std::size_t>(count_));
  }

 private:
  T* data_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t max_ = 0;
};

#endif  // TARNWICK_SRC_HOST_TARRAY_H_
