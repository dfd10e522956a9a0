#include "sim/report/html_text.h"

#include <algorithm>

#include "sim/text/shown_text.h"

namespace sim::report {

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

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// `text` as the page shows it, before markup is escaped: in valid UTF-8, cut after
// kPageTextLimit characters, with controls and overrides shown escaped.
std::string PageForm(std::string_view text) {
  const std::string valid = text::ValidUtf8(text);
  std::size_t characters = 0;
  std::size_t cut = valid.size();
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (!StartsCharacter(valid[i])) continue;
    if (characters == kPageTextLimit) {
      cut = i;
      break;
    }
    ++characters;
  }
  if (cut == valid.size()) return text::ShownText(valid);
  const auto more =
      std::count_if(valid.begin() + static_cast<std::ptrdiff_t>(cut), valid.end(), StartsCharacter);
  return text::ShownText(std::string_view(valid).substr(0, cut)) + "\u2026 (" +
         text::Counted(more, "more character") + ")";
}

}  // namespace

std::string EscapeHtml(std::string_view raw) {
  const std::string text = PageForm(raw);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) AppendEscaped(c, out);
  return out;
}

std::string IsolatedHtml(std::string_view text) { return "<bdi>" + EscapeHtml(text) + "</bdi>"; }

std::string EscapeHtmlWrappingPaths(std::string_view raw) {
  const std::string text = PageForm(raw);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    AppendEscaped(c, out);
    // Between a separator and the next part only: a blank after it breaks the line anyway.
    if ((c == '/' || c == '.') && i + 1 < text.size() && !IsBlank(text[i + 1])) out += "<wbr>";
  }
  return out;
}

}  // namespace sim::report
