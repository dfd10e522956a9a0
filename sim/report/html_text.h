// Text for the HTML page of a report: escaping of outside text (scenario descriptions, config
// files, log lines and class paths go into the page as text, never as markup). The number and
// time formats the page shares with the summary are in number_text.h.
#ifndef TARNWICK_SIM_REPORT_HTML_TEXT_H_
#define TARNWICK_SIM_REPORT_HTML_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "sim/text/number_text.h"

namespace sim::report {

// The most characters of one text the page shows. A longer one (a class path of a million
// characters) is cut there and ends in "… (N more characters)"; the JSON report keeps it whole.
// A browser lays out a page with such a text in seconds instead of minutes.
inline constexpr std::size_t kPageTextLimit = 5000;

// `text` safe as element content and as a double- or single-quoted attribute value: & < > " '
// become character references; controls and bidirectional overrides are shown as <U+001B> and
// the like and bytes that are not UTF-8 as U+FFFD (ShownText, as in the terminal), so nothing
// in it can reorder the text around it; cut after kPageTextLimit characters. Everything else,
// UTF-8 included, is kept as it is.
std::string EscapeHtml(std::string_view text);

// EscapeHtml's text, with a line-break opportunity (<wbr>) after every / and . inside it, so that
// a blueprint or file path wraps between its parts and never inside a name
// ("/Game/<wbr>PrimalEarth/<wbr>..."). A <wbr> adds no character: text copied from the page is
// the text as written.
std::string EscapeHtmlWrappingPaths(std::string_view text);

// EscapeHtml's text in a <bdi> element: outside text in the middle of a sentence of the page
// (a player's name, a file's path), isolated, so that right-to-left letters in it cannot reorder
// the words around it.
std::string IsolatedHtml(std::string_view text);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_HTML_TEXT_H_
