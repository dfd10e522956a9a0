#include "sim/server/html_text.h"

namespace sim::server {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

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

std::string RunTime(std::int64_t seconds, bool with_seconds) {
  const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::string out = std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60);
  if (with_seconds) out += ":" + two(seconds % 60);
  return out;
}

}  // namespace sim::server
