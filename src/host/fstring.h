// FString: the game's string. UTF-16 code units on the game's allocator, a signed 32-bit count
// that includes the terminating NUL, and a 32-bit capacity. The empty string has no buffer and
// count 0. The layout is the game's and must not change.
#ifndef TARNWICK_SRC_HOST_FSTRING_H_
#define TARNWICK_SRC_HOST_FSTRING_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

class FString {
 public:
  FString() noexcept = default;
  // Widens each byte to one code unit; a byte above 127 becomes '?'. Empty text gives the empty
  // string. Throws std::bad_alloc when the game's allocator fails.
  explicit FString(std::string_view narrow);
  explicit FString(std::u16string_view text);
  FString(const FString& other);
  FString(FString&& other) noexcept;
  FString& operator=(const FString& other);
  FString& operator=(FString&& other) noexcept;
  ~FString();

  // The pieces one after another, in one allocation (none when they are all empty). Throws
  // std::bad_alloc when the game's allocator fails.
  static FString Joined(std::initializer_list<std::u16string_view> pieces);

  // Replaces the contents; used by code that fills a string handed to it.
  void Assign(std::u16string_view text);

  const char16_t* Data() const { return data_; }
  // The count as stored: characters plus the terminating NUL, 0 for the empty string.
  std::int32_t Num() const { return count_; }
  // Characters without the terminating NUL.
  std::int32_t Len() const { return count_ > 0 ? count_ - 1 : 0; }
  std::u16string_view View() const {
    return data_ ? std::u16string_view(data_, static_cast<std::size_t>(Len()))
                 : std::u16string_view();
  }

 private:
  void Release() noexcept;

  char16_t* data_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t max_ = 0;
};
static_assert(sizeof(FString) == 16);

#endif  // TARNWICK_SRC_HOST_FSTRING_H_
