#include "sim/text/number_text.h"

namespace sim::text {

std::string WithThousands(std::int64_t value) {
  const bool negative = value < 0;
  // Through the unsigned type, so that the most negative value has a magnitude too.
  const std::string digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(value)
                                                     : static_cast<std::uint64_t>(value));
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Counted(std::int64_t count, const std::string& noun, const char* plural) {
  // Only one is singular: "0 creatures", "-1 creatures" (a difference) read as plurals.
  if (count == 1) return "1 " + noun;
  return WithThousands(count) + " " + (plural ? std::string(plural) : noun + "s");
}

std::string RunTime(std::int64_t seconds, bool with_seconds) {
  const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string out = std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60);
  if (with_seconds) out += ":" + two(seconds % 60);
  return out;
}

}  // namespace sim::text
