// What the text of a config.json says that its parsed document cannot: a key given twice (the JSON
// library keeps only the last), text after the first JSON value (never read), and, for a text the
// plugin's reader refuses, where the mistake is and what it is in an admin's words. The text is
// read by the JSON library's SAX parser, the parser the plugin reads with, which keeps its own
// stack instead of recursing; nothing here recurses either.
#ifndef TARNWICK_SIM_CHECK_CONFIG_TEXT_LINT_H_
#define TARNWICK_SIM_CHECK_CONFIG_TEXT_LINT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::check {

// A place in a text as an editor shows it: line and column from 1, the column in characters.
struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};

// "line 3, column 5"
std::string PlaceText(const TextPlace& place);

// The place of byte `offset` of `text` (a UTF-8 byte-order mark is not counted).
TextPlace PlaceOf(std::string_view text, std::size_t offset);

struct SyntaxHint {
  TextPlace at;      // where the mistake is (not always where the reader stopped)
  std::string what;  // "a comment (//...): JSON has no comments; delete it"
};

struct TextFindings {
  bool read = false;  // the JSON reader took one value from the text
  // The values the reader met (objects and arrays each count as one, and so does each value in
  // them): what a document of the text holds.
  std::size_t values = 0;
  // When it did: keys given twice, text after the value. One warning each.
  std::vector<std::string> warnings;
  // When it did not: the mistake in an admin's words, if one of the known mistakes fits.
  std::optional<SyntaxHint> hint;
};

TextFindings LintConfigText(std::string_view text);

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_CONFIG_TEXT_LINT_H_
