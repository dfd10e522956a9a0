// Text for the HTML page of a report: escaping of outside text (scenario descriptions, config
// files, log lines and class paths go into the page as text, never as markup). The number and
// time formats the page shares with the summary are in number_text.h.
#ifndef TARNWICK_SIM_SERVER_HTML_TEXT_H_
#define TARNWICK_SIM_SERVER_HTML_TEXT_H_

#include <string>
#include <string_view>

#include "sim/server/number_text.h"

namespace sim::server {

// `text` safe as element content and as a double- or single-quoted attribute value: & < > " '
// become character references. Everything else, UTF-8 included, is kept as it is.
std::string EscapeHtml(std::string_view text);

// `text` escaped as element content, with a line-break opportunity (<wbr>) after every / and .
// inside it, so that a blueprint or file path wraps between its parts and never inside a name
// ("/Game/<wbr>PrimalEarth/<wbr>..."). A <wbr> adds no character: text copied from the page is
// the text as written.
std::string EscapeHtmlWrappingPaths(std::string_view text);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_HTML_TEXT_H_
