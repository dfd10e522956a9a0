// UTF-8 text from a scenario or the command line, as the game's UTF-16 (class paths, names).
#ifndef TARNWICK_SIM_TEXT_WIDEN_H_
#define TARNWICK_SIM_TEXT_WIDEN_H_

#include <string>
#include <string_view>

namespace sim::text {

// Malformed UTF-8 bytes become U+FFFD, so a bad path still reaches the game as something.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace sim::text

#endif  // TARNWICK_SIM_TEXT_WIDEN_H_
