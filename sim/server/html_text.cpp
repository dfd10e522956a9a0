/*
 * Makes outside text safe to place in an HTML page. Both public functions pass each character
 * through one shared escaper, and the path variant also adds a <wbr> after each separator.
 */
#include "sim/server/html_text.h"

namespace sim::server {

namespace {

void AppendEscaped(char c, std::string& out) {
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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  // Reserves an eighth more than the input to leave room for the longer references; if the text
  // needs more, the string simply grows past this.
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) AppendEscaped(c, out);
  return out;
}

std::string EscapeHtmlWrappingPaths(std::string_view text) {
  std::string out;
  // Reserves a quarter more, because each separator that is followed by more text adds the five
  // characters of "<wbr>" on top of any escaping.
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    AppendEscaped(c, out);
    // Between a separator and the next part only: a blank after it breaks the line anyway.
    if ((c == '/' || c == '.') && i + 1 < text.size() && !IsBlank(text[i + 1])) out += "<wbr>";
  }
  return out;
}

}  // namespace sim::server
