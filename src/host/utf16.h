// UTF-16 to UTF-8, a platform service. On Windows the system converter does it; elsewhere our
// own, which gives the same bytes: each unpaired surrogate becomes U+FFFD (EF BF BD), as the
// Windows converter does without WC_ERR_INVALID_CHARS.
#ifndef TARNWICK_SRC_HOST_UTF16_H_
#define TARNWICK_SRC_HOST_UTF16_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// The platform's conversion (Windows API on Windows).
std::string Utf16ToUtf8(std::u16string_view text);
// Our own conversion, available on every platform.
std::string Utf16ToUtf8Portable(std::u16string_view text);

// The platform's conversion into `out`, which has room for `capacity` bytes, without allocating:
// the same bytes as Utf16ToUtf8. Returns false, with `out` undefined, when they do not fit;
// otherwise sets `*size` to their number. Throws as Utf16ToUtf8 does.
bool Utf16ToUtf8Into(std::u16string_view text, char* out, std::size_t capacity, std::size_t* size);
// Our own conversion into a buffer, on every platform.
bool Utf16ToUtf8PortableInto(std::u16string_view text, char* out, std::size_t capacity,
                             std::size_t* size);

}  // namespace tarnwick::platform

#endif  // TARNWICK_SRC_HOST_UTF16_H_
