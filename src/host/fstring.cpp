/*
 * Builds, copies and frees FString buffers on the game's allocator. After each constructor or
 * assignment the string is either empty (null buffer, count 0) or owns one buffer. That buffer
 * holds the text plus a NUL, with count and capacity both equal to that length plus one. Release
 * hands the buffer back and resets the string to empty.
 */
#include "src/host/fstring.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "src/host/game_memory.h"

namespace {

char16_t* AllocateUnits(std::size_t units) {
  // Counts are stored as int32, so a request above that range is refused with bad_alloc before any
  // byte size is computed.
  if (units > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::bad_alloc();
  }
  return static_cast<char16_t*>(tarnwick::game::Malloc(units * sizeof(char16_t)));
}

}  // namespace

FString::FString(std::string_view narrow) {
  if (narrow.empty()) return;
  // One extra unit holds the NUL; "abc" gives count 4.
  data_ = AllocateUnits(narrow.size() + 1);
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    const auto byte = static_cast<unsigned char>(narrow[i]);
    data_[i] = byte > 127 ? u'?' : static_cast<char16_t>(byte);
  }
  data_[narrow.size()] = 0;
  count_ = max_ = static_cast<std::int32_t>(narrow.size() + 1);
}

FString::FString(std::u16string_view text) { Assign(text); }

FString FString::Joined(std::initializer_list<std::u16string_view> pieces) {
  std::size_t units = 0;
  for (std::u16string_view piece : pieces) units += piece.size();
  FString joined;
  // All-empty pieces give the empty string with no allocation, as the class requires.
  if (units == 0) return joined;
  joined.data_ = AllocateUnits(units + 1);
  char16_t* end = joined.data_;
  for (std::u16string_view piece : pieces) {
    // An empty view may carry a null pointer, which memcpy must not receive.
    if (piece.empty()) continue;
    std::memcpy(end, piece.data(), piece.size() * sizeof(char16_t));
    end += piece.size();
  }
  *end = 0;
  joined.count_ = joined.max_ = static_cast<std::int32_t>(units + 1);
  return joined;
}

FString::FString(const FString& other) { Assign(other.View()); }

FString::FString(FString&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      max_(std::exchange(other.max_, 0)) {}

FString& FString::operator=(const FString& other) {
  if (this != &other) Assign(other.View());
  return *this;
}

FString& FString::operator=(FString&& other) noexcept {
  if (this != &other) {
    // The current buffer is returned first so taking the other's does not leak it.
    Release();
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
    max_ = std::exchange(other.max_, 0);
  }
  return *this;
}

FString::~FString() { Release(); }

void FString::Assign(std::u16string_view text) {
  // The new buffer is allocated and filled before Release. A failed allocation then leaves the old
  // contents in place, and text that views this string's own buffer is copied before that buffer
  // is freed.
  char16_t* fresh = nullptr;
  if (!text.empty()) {
    fresh = AllocateUnits(text.size() + 1);
    text.copy(fresh, text.size());
    fresh[text.size()] = 0;
  }
  Release();
  data_ = fresh;
  count_ = max_ = fresh ? static_cast<std::int32_t>(text.size() + 1) : 0;
}

void FString::Release() noexcept {
  // Free does nothing for null, so releasing the empty string makes no call into the game.
  tarnwick::game::FreeNoThrow(data_);
  data_ = nullptr;
  count_ = max_ = 0;
}
