// UTF-16 to UTF-8, a platform service. On Windows the system converter does it; elsewhere our
// own, which gives the same bytes: each unpaired surrogate becomes U+FFFD (EF BF BD), as the
// Windows converter does without WC_ERR_INVALID_CHARS.
#ifndef TARNWICK_SRC_HOST_UTF16_H_
#define TARNWICK_SRC_HOST_UTF16_H_

#include <string>
#include <string_view>

namespace tarnwick::platform {

// The platform's conversion (Windows API on Windows).
std::string Utf16ToUtf8(std::u16string_view text);
// Our own conversion, available on every platform.
std::string Utf16ToUtf8Portable(std::u16string_view text);

}  // namespace tarnwick::platform

#endif  // TARNWICK_SRC_HOST_UTF16_H_
