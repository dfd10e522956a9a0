/*
 * Classifies the UTF-16 units of a pasted entry, finds where a game path starts, splits a string
 * that names several creatures into pieces, and takes one piece apart around its path. FindRoot
 * looks for two kinds of path: a class path ("Game/" after a slash or a non-name character) and a
 * disk path ("ShooterGame\Content\"). It takes whichever starts first. SplitPieces and TakeApart
 * both rely on FindRoot and PathEnd, so they agree on where a path begins and ends. Letter case is
 * folded only for A-Z, and every blank other than the plain space is written as <U+XXXX> in
 * warnings.
 */
#include "sim/check/ignore_entry_text.h"

#include <algorithm>
#include <cstdio>

#include "src/host/utf16.h"

namespace sim::check::entry_text {

namespace {

// Only ASCII A-Z are folded; every other unit, non-ASCII letters included, compares as it stands.
char16_t FoldUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Characters between the names of a string that holds several creatures.
bool IsSeparatorUnit(char16_t c) {
  return c == u',' || c == u';' || c == u'|' || c == u'+' || c == u'&' || c == u'\n';
}

bool IsSpaceOrSeparator(char16_t c) { return IsBlankUnit(c) || IsSeparatorUnit(c); }

UnitsView Trim(UnitsView text, bool (*drop)(char16_t)) {
  while (!text.empty() && drop(text.front())) text.remove_prefix(1);
  while (!text.empty() && drop(text.back())) text.remove_suffix(1);
  return text;
}

// "/Game/" or "Game/" (any letter case, either slash) where it is not the end of a longer name.
std::optional<std::size_t> FindGameRoot(UnitsView text, std::size_t from) {
  // Each G or g starts a candidate, and it must be followed by "ame" and a slash. A slash just
  // before it becomes part of the root, so "Blueprint'/Game/Dinos/..." yields the slash's index.
  // "ShooterGame/" is passed over because "r" is a name unit, while "'Game/" is taken because a
  // quote is not. The at > from test keeps a root from reaching back before `from`.
  for (std::size_t at = text.find_first_of(u"Gg", from); at != UnitsView::npos;
       at = text.find_first_of(u"Gg", at + 1)) {
    const UnitsView rest = text.substr(at);
    if (rest.size() < 5 || !StartsFolded(rest, u"game") || !IsSlash(rest[4])) continue;
    if (at > from && IsSlash(text[at - 1])) return at - 1;
    if (at == from || !IsNameUnit(text[at - 1])) return at;
  }
  return std::nullopt;
}

// "...\ShooterGame\Content\...": the game's files on disk. The path starts after the quote
// before it, or at `from`; it may hold blanks ("C:\Program Files\...").
std::optional<std::size_t> FindFileRoot(UnitsView text, std::size_t from) {
  constexpr UnitsView kServer = u"shootergame";
  constexpr UnitsView kContent = u"content";
  for (std::size_t at = text.find_first_of(u"Ss", from); at != UnitsView::npos;
       at = text.find_first_of(u"Ss", at + 1)) {
    const UnitsView rest = text.substr(at);
    // after is 19, the index of the slash after "content"; requiring rest.size() > after makes
    // sure that slash exists before it is read.
    const std::size_t after = kServer.size() + 1 + kContent.size();
    if (rest.size() <= after || !StartsFolded(rest, kServer) || !IsSlash(rest[kServer.size()]) ||
        !StartsFolded(rest.substr(kServer.size() + 1), kContent) || !IsSlash(rest[after])) {
      continue;
    }
    // Walk back to just after the nearest quote (or to `from`) so a drive and folders holding
    // blanks come along, then skip blanks that stood before the path.
    std::size_t start = at;
    while (start > from && !IsQuoteUnit(text[start - 1])) --start;
    while (start < at && IsBlankUnit(text[start])) ++start;
    return start;
  }
  return std::nullopt;
}

// Where a path that starts at `root` ends: at the next quote; without one, a class path ends at
// a blank and a file's path (which may hold blanks) at the end of the text.
std::size_t PathEnd(UnitsView text, const Root& root) {
  const UnitsView rest = text.substr(root.at);
  const auto quote = std::find_if(rest.begin(), rest.end(), IsQuoteUnit);
  // For a disk path with no quote, quote is rest.end(), so the path runs to the end of the text.
  if (quote != rest.end() || root.file_path) return root.at + (quote - rest.begin());
  return root.at + (std::find_if(rest.begin(), rest.end(), IsBlankUnit) - rest.begin());
}

// Where the wrapper of the path at `root` starts: before its quote and the word before that.
std::size_t WrapperStart(UnitsView text, std::size_t root, std::size_t floor) {
  // Never goes below `floor`, the end of the previous path. So in "Blueprint'/Game/A/B.B'
  // Blueprint'/Game/C/D.D'" the second piece starts at its own "Blueprint", and the first piece
  // keeps its closing quote.
  std::size_t at = root;
  while (at > floor && IsBlankUnit(text[at - 1])) --at;
  if (at > floor && IsQuoteUnit(text[at - 1])) --at;
  while (at > floor && IsBlankUnit(text[at - 1])) --at;
  while (at > floor && IsAsciiLetter(text[at - 1])) --at;
  return at;
}

std::vector<UnitsView> SplitPaths(UnitsView text, const std::vector<Root>& roots,
                                  const std::vector<std::size_t>& ends) {
  std::vector<UnitsView> pieces;
  std::size_t start = 0;
  // The first piece begins at 0, so text before the first path stays in it, and the last piece
  // runs to the end of the text. Blanks and separators are trimmed off each piece, and empty
  // pieces are dropped.
  for (std::size_t k = 1; k <= roots.size(); ++k) {
    const std::size_t stop = k < roots.size() ? WrapperStart(text, roots[k].at, ends[k - 1])
                                              : text.size();
    const UnitsView piece = Trim(text.substr(start, stop - start), IsSpaceOrSeparator);
    if (!piece.empty()) pieces.push_back(piece);
    start = stop;
  }
  return pieces;
}

// Names separated by commas and the like, or by the word "and".
std::vector<UnitsView> SplitNames(UnitsView text) {
  std::vector<UnitsView> pieces;
  std::size_t start = 0;
  const auto take = [&](std::size_t stop, std::size_t next) {
    const UnitsView piece = Trim(text.substr(start, stop - start), IsSpaceOrSeparator);
    if (!piece.empty()) pieces.push_back(piece);
    start = next;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (IsSeparatorUnit(text[at])) {
      take(at, at + 1);
    } else if (at > 0 && IsBlankUnit(text[at - 1]) && at + 3 < text.size() &&
               SameFolded(text.substr(at, 3), u"and") && IsBlankUnit(text[at + 3])) {
      take(at, at + 3);
    }
  }
  // Takes what follows the last separator.
  take(text.size(), text.size());
  return pieces;
}

}  // namespace

bool IsInvisibleUnit(char16_t c) {
  return (c >= u'\u200B' && c <= u'\u200D') || c == u'\u2060' || c == u'\uFEFF' || c == u'\u00AD';
}

bool IsBlankUnit(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' ||
         (c >= u'\u2000' && c <= u'\u200A') || c == u'\u202F' || c == u'\u205F' ||
         c == u'\u3000' || IsInvisibleUnit(c);
}

bool IsQuoteUnit(char16_t c) {
  return c == u'\'' || c == u'"' || c == u'`' || c == u'\u00B4' ||
         (c >= u'\u2018' && c <= u'\u201F') || c == u'\u2032' || c == u'\u2033';
}

// '/' is kept out as well, so a name ends at a path slash; FindGameRoot uses this to tell a root
// from the tail of a longer name such as "ShooterGame".
bool IsNameUnit(char16_t c) {
  constexpr UnitsView kKeptOut = u"\\:*?\"<>|,./";
  return c >= 0x20 && c != 0x7F && !IsBlankUnit(c) && !IsQuoteUnit(c) &&
         kKeptOut.find(c) == UnitsView::npos;
}

bool SameFolded(UnitsView a, UnitsView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldUnit(x) == FoldUnit(y); });
}

bool StartsFolded(UnitsView text, UnitsView prefix) {
  return text.size() >= prefix.size() && SameFolded(text.substr(0, prefix.size()), prefix);
}

UnitsView TrimBlanks(UnitsView text) { return Trim(text, IsBlankUnit); }

std::string ToUtf8(UnitsView text) { return tarnwick::platform::Utf16ToUtf8Portable(text); }

std::string ShownUnit(char16_t c) {
  char code[16];
  // %04X pads to four hex digits and a char16_t needs no more, so "U+FFFF" and its terminator fit
  // in 16 bytes.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (c != u' ' && IsBlankUnit(c)) return std::string("<") + code + ">";
  return ToUtf8(UnitsView(&c, 1)) + (c < 0x80 ? "" : std::string(" (") + code + ")");
}

std::string Visible(UnitsView text) {
  std::string shown;
  std::size_t start = 0;
  // The loop runs one past the end so the last run of visible text is flushed. Each unseen unit
  // ends a run, which goes out as UTF-8 before the unit's code.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && (text[at] == u' ' || !IsBlankUnit(text[at]))) continue;
    shown += ToUtf8(text.substr(start, at - start));
    if (at < text.size()) shown += ShownUnit(text[at]);
    start = at + 1;
  }
  return shown;
}

std::string UnseenIn(UnitsView text) {
  std::string shown;
  Units seen;
  for (char16_t c : text) {
    // `seen` holds the units already written, so each appears once, in the order first met.
    if (c == u' ' || !IsBlankUnit(c) || seen.find(c) != Units::npos) continue;
    seen += c;
    shown += (shown.empty() ? "" : ", ") + ShownUnit(c);
  }
  return shown;
}

std::optional<Root> FindRoot(UnitsView text, std::size_t from) {
  const std::optional<std::size_t> game = FindGameRoot(text, from);
  const std::optional<std::size_t> file = FindFileRoot(text, from);
  // When both kinds are found, the one that starts earlier wins, and a disk path wins a tie.
  if (file && (!game || *file <= *game)) return Root{*file, true};
  if (game) return Root{*game, false};
  return std::nullopt;
}

std::vector<UnitsView> SplitPieces(UnitsView text) {
  text = TrimBlanks(text);
  std::vector<Root> roots;
  std::vector<std::size_t> ends;
  // from advances to at least root->at + 1, so the scan moves on even when PathEnd returns the
  // root's own position.
  for (std::size_t from = 0; from < text.size();) {
    const std::optional<Root> root = FindRoot(text, from);
    if (!root) break;
    roots.push_back(*root);
    ends.push_back(PathEnd(text, *root));
    from = std::max(ends.back(), root->at + 1);
  }
  // Several paths are split by path. With no path, the text is tried as a list of names. A single
  // path, or a single name, comes back whole with any command around it.
  if (roots.size() > 1) return SplitPaths(text, roots, ends);
  if (roots.empty()) {
    std::vector<UnitsView> names = SplitNames(text);
    if (names.size() > 1) return names;
  }
  return {text};
}

std::optional<EntryParts> TakeApart(UnitsView entry) {
  EntryParts parts;
  const UnitsView text = TrimBlanks(entry);
  parts.outer_blanks = text.size() != entry.size();
  if (parts.outer_blanks) {
    // text is a subview of entry, so the pointer difference counts the blanks trimmed from the
    // front; outer joins them with those trimmed from the back.
    const std::size_t head = static_cast<std::size_t>(text.data() - entry.data());
    parts.outer = Units(entry.substr(0, head)) + Units(entry.substr(head + text.size()));
  }
  const std::optional<Root> root = FindRoot(text);
  if (!root) return std::nullopt;
  parts.file_path = root->file_path;

  UnitsView before = TrimBlanks(text.substr(0, root->at));
  // text starts with no blank, so `before` being shorter than root->at means blanks stood between
  // the quote and the path.
  parts.inner_blanks = !before.empty() && IsQuoteUnit(before.back()) && before.size() < root->at;
  if (!before.empty() && IsQuoteUnit(before.back())) {
    parts.open = before.back();
    before.remove_suffix(1);
    const UnitsView word_side = TrimBlanks(before);
    parts.blank_after_word = word_side.size() != before.size() && !word_side.empty() &&
                             IsAsciiLetter(word_side.back());
    before = word_side;
  }
  // The word is the run of ASCII letters right before the quote, or before the path when there is
  // no quote; what precedes it, trimmed, is the lead. For `admincheat SpawnDino
  // "Blueprint'/Game/...'" 500 0 0 120` the word is Blueprint and the lead is `admincheat
  // SpawnDino "`.
  std::size_t word = before.size();
  while (word > 0 && IsAsciiLetter(before[word - 1])) --word;
  parts.word = Units(before.substr(word));
  parts.lead = Units(TrimBlanks(before.substr(0, word)));

  const UnitsView rest = text.substr(root->at);
  const std::size_t end = PathEnd(text, *root) - root->at;
  // The closing quote is the one PathEnd stopped at, and the tail starts after it. Without a
  // quote, the tail is whatever follows the path's end: text after a blank for a class path,
  // nothing for a disk path.
  if (end < rest.size() && IsQuoteUnit(rest[end])) {
    parts.close = rest[end];
    parts.tail = Units(TrimBlanks(rest.substr(end + 1)));
  } else {
    parts.tail = Units(TrimBlanks(rest.substr(end)));
  }
  const UnitsView path = rest.substr(0, end);
  parts.path = Units(TrimBlanks(path));
  // Blanks inside the quotes at the path's end also count as inner blanks.
  if (parts.path.size() != path.size()) parts.inner_blanks = true;
  return parts;
}

std::string CommandAround(const EntryParts& parts) {
  // A space is put in only where lead or tail does not touch a quote. In the example above both
  // do, giving `admincheat SpawnDino "…" 500 0 0 120`; an empty lead or tail adds no space.
  const bool space_before = !parts.lead.empty() && !IsQuoteUnit(parts.lead.back());
  const bool space_after = !parts.tail.empty() && !IsQuoteUnit(parts.tail.front());
  return ToUtf8(parts.lead) + (space_before ? " " : "") + "…" + (space_after ? " " : "") +
         ToUtf8(parts.tail);
}

}  // namespace sim::check::entry_text
