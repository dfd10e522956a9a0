// Text for the HTML page of a report: escaping of outside text (scenario descriptions, config
// files, log lines and class paths go into the page as text, never as markup) and the number and
// time formats the page and its charts share.
#ifndef TARNWICK_SIM_SERVER_HTML_TEXT_H_
#define TARNWICK_SIM_SERVER_HTML_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::server {

// `text` safe as element content and as a double- or single-quoted attribute value: & < > " '
// become character references. Everything else, UTF-8 included, is kept as it is.
std::string EscapeHtml(std::string_view text);

// 1234567 -> "1,234,567".
std::string WithThousands(std::int64_t value);

// A second of the simulated run as hours and minutes, "h:mm" (3660 -> "1:01"), or as
// "h:mm:ss" when `with_seconds` (3661 -> "1:01:01").
std::string RunTime(std::int64_t seconds, bool with_seconds = false);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_HTML_TEXT_H_
