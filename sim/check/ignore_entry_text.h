// An IgnoreDinos entry as text: the characters an admin's paste brings along (blanks of every
// kind, invisible ones, curly quotes), the pieces of a string that holds several creatures, and
// one piece taken apart around its path. The judgement of what it means is ignore_dinos_lint's.
#ifndef TARNWICK_SIM_CHECK_IGNORE_ENTRY_TEXT_H_
#define TARNWICK_SIM_CHECK_IGNORE_ENTRY_TEXT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::check::entry_text {

using Units = std::u16string;
using UnitsView = std::u16string_view;

// Characters that take no room on screen: zero-width spaces and joiners, the word joiner, the
// byte-order mark, the soft hyphen.
bool IsInvisibleUnit(char16_t c);
// Blanks an editor or a web page leaves around pasted text: ASCII white space, no-break and
// typographic spaces, and the invisible characters above.
bool IsBlankUnit(char16_t c);
// The straight quote and what word processors, chat programs and keyboards put in its place.
bool IsQuoteUnit(char16_t c);
// A character that may stand in a folder or asset name of the game.
bool IsNameUnit(char16_t c);

bool SameFolded(UnitsView a, UnitsView b);    // equal but for the letter case of A-Z
bool StartsFolded(UnitsView text, UnitsView prefix);
UnitsView TrimBlanks(UnitsView text);
std::string ToUtf8(UnitsView text);

// A character as a warning names it: "’ (U+2019)" for one an admin may not tell from another,
// "<U+200B>" for one that cannot be seen at all (invisible characters and blanks other than the
// plain space).
std::string ShownUnit(char16_t c);
// `text` with every character that cannot be seen written as ShownUnit writes it: "Rex<U+200B>".
std::string Visible(UnitsView text);
// The distinct characters of `text` that ShownUnit writes as <U+...>, each once: "<U+00A0>, <U+200B>".
std::string UnseenIn(UnitsView text);

// A path under the game's folder inside an entry: where it starts, and whether it is a path of the
// game's files on disk (...\ShooterGame\Content\...) rather than a class path (/Game/...).
struct Root {
  std::size_t at = 0;
  bool file_path = false;
};
// The first such path at or after `from`; none when the text names none.
std::optional<Root> FindRoot(UnitsView text, std::size_t from = 0);

// The pieces of an entry that holds several creatures: several paths (each with what wraps it),
// or names separated by commas, semicolons, "|", "+", "&" or "and". One piece when it holds one.
std::vector<UnitsView> SplitPieces(UnitsView text);

// One piece around its path: what stands before the wrapper's word, the word, the quotes, the
// path and what follows the closing quote.
struct EntryParts {
  bool outer_blanks = false;       // blanks before or after the whole entry
  bool inner_blanks = false;       // blanks between a quote and the path
  bool blank_after_word = false;   // "Blueprint '...'"
  bool file_path = false;          // the path of the game's file, not of its class
  Units lead;                      // text before the word: a pasted command, stray quotes
  Units word;                      // "Blueprint" in the plugin's form
  std::optional<char16_t> open;    // the quote after the word
  Units path;                      // the path, blanks around it removed
  std::optional<char16_t> close;   // the quote after the path
  Units tail;                      // text after the closing quote
  Units outer;                     // the blanks before and after the whole entry
};
std::optional<EntryParts> TakeApart(UnitsView entry);

// "admincheat SpawnDino "…" 500 0 0 120": the command with the blueprint path left out.
std::string CommandAround(const EntryParts& parts);

}  // namespace sim::check::entry_text

#endif  // TARNWICK_SIM_CHECK_IGNORE_ENTRY_TEXT_H_
