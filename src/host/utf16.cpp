#include "src/host/utf16.h"

#include <climits>
#include <cstring>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace tarnwick::platform {

namespace {

// Writes the UTF-8 bytes of `cp` at `out`, which has room for four; returns their number.
std::size_t EncodeCodePoint(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void AppendCodePoint(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, EncodeCodePoint(cp, bytes));
}

#if defined(__SSE2__) || defined(_M_X64)
// True when the eight units at `in` are all ASCII; then writes them at `out`, a byte each.
bool CopyAsciiBlock(const char16_t* in, char* out) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i high_bits = _mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high_bits, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
  return true;
}
#endif

// Copies the ASCII units at the start of `text` to `out`, one byte each, up to `capacity` of them;
// returns how many. Every UTF-8 conversion gives an ASCII unit as that one byte, and a surrogate
// is never ASCII, so the conversion of the rest, from the first unit not copied, completes it.
// Game paths are ASCII: sixteen units a step where the processor has SSE2.
std::size_t CopyAscii(std::u16string_view text, char* out, std::size_t capacity) {
  const std::size_t units = text.size() < capacity ? text.size() : capacity;
  const char16_t* in = text.data();
  std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i not_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 16 <= units; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    const __m128i high_bits = _mm_and_si128(_mm_or_si128(low, high), not_ascii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high_bits, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  if (i + 8 <= units && CopyAsciiBlock(in + i, out + i)) i += 8;
  // The last units, as the last eight again (those before them are ASCII and copied already).
  if (i < units && units >= 8 && i + 8 > units && CopyAsciiBlock(in + units - 8, out + units - 8)) {
    i = units;
  }
#endif
  for (; i < units && in[i] < 0x80; ++i) out[i] = static_cast<char>(in[i]);
  return i;
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8Portable(std::u16string_view text) {
  // Game paths and names are ASCII: copy units straight across until the first one that is not.
  std::string out(text.size(), '\0');
  std::size_t i = 0;
  for (; i < text.size() && text[i] < 0x80; ++i) out[i] = static_cast<char>(text[i]);
  if (i == text.size()) return out;
  out.resize(i);
  for (; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                          (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      AppendCodePoint(out, cp);
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      AppendCodePoint(out, 0xFFFD);
    } else {
      AppendCodePoint(out, u);
    }
  }
  return out;
}

bool Utf16ToUtf8PortableInto(std::u16string_view text, char* out, std::size_t capacity,
                             std::size_t* size) {
  std::size_t used = CopyAscii(text, out, capacity);
  for (std::size_t i = used; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      if (used == capacity) return false;
      out[used++] = static_cast<char>(u);
      continue;
    }
    char32_t cp = u;
    if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
      cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
           (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      cp = 0xFFFD;
    }
    char bytes[4];
    const std::size_t count = EncodeCodePoint(cp, bytes);
    if (capacity - used < count) return false;
    std::memcpy(out + used, bytes, count);
    used += count;
  }
  *size = used;
  return true;
}

#if defined(_WIN32)
std::string Utf16ToUtf8(std::u16string_view text) {
  // The API refuses a length of 0 (ERROR_INVALID_PARAMETER) instead of giving nothing.
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long");
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int units = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide, units, out.data(), bytes, nullptr, nullptr) != bytes) {
    throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
  }
  return out;
}

bool Utf16ToUtf8Into(std::u16string_view text, char* out, std::size_t capacity, std::size_t* size) {
  // The API refuses a length of 0, and takes a room of 0 as a question for the size.
  if (text.empty()) {
    *size = 0;
    return true;
  }
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long");
  // The ASCII start is copied here; the system converts the rest, which starts with a unit that is
  // not ASCII, and so gives the bytes it would give for that part of the whole text.
  const std::size_t ascii = CopyAscii(text, out, capacity);
  if (ascii == text.size()) {
    *size = ascii;
    return true;
  }
  if (ascii == capacity) return false;  // every unit left needs a byte at least
  const std::u16string_view rest = text.substr(ascii);
  const auto* wide = reinterpret_cast<const wchar_t*>(rest.data());
  const std::size_t left = capacity - ascii;
  const int room = left > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(rest.size()),
                                        out + ascii, room, nullptr, nullptr);
  if (bytes > 0) {
    *size = ascii + static_cast<std::size_t>(bytes);
    return true;
  }
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return false;
  throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
}
#else
std::string Utf16ToUtf8(std::u16string_view text) { return Utf16ToUtf8Portable(text); }

bool Utf16ToUtf8Into(std::u16string_view text, char* out, std::size_t capacity, std::size_t* size) {
  return Utf16ToUtf8PortableInto(text, out, capacity, size);
}
#endif

}  // namespace tarnwick::platform
