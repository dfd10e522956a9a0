/*
 * Decodes UTF-8 into UTF-16 one sequence at a time. The lead byte fixes how many continuation
 * bytes follow, and their low six bits are shifted into the code point.
 */
#include "sim/text/widen.h"

#include <cstdint>

namespace sim::text {

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t code = 0xFFFD;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead >> 5) == 0x6) {
      extra = 1, code = lead & 0x1F;
    } else if ((lead >> 4) == 0xE) {
      extra = 2, code = lead & 0x0F;
    } else if ((lead >> 3) == 0x1E) {
      extra = 3, code = lead & 0x07;
    } else {
      extra = -1;
    }
    ++i;
    // A bad lead byte, or a sequence cut off by the end, gives one U+FFFD and moves past only the
    // lead byte.
    if (extra < 0 || i + static_cast<std::size_t>(extra) > text.size()) {
      out.push_back(u'\uFFFD');
      continue;
    }
    bool ok = true;
    for (int k = 0; k < extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) ok = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      continue;
    }
    i += static_cast<std::size_t>(extra);
    // U+1F600 becomes 0xF600, then 0xD800+0x3D and 0xDC00+0x200, the pair D83D DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace sim::text
