#include "sim/check/ignore_dinos_lint.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "sim/check/config_lint.h"
#include "sim/text/widen.h"
#include "src/host/utf16.h"

namespace sim::server {

namespace {

using Units = std::u16string;
using UnitsView = std::u16string_view;

constexpr UnitsView kGameRoot = u"/Game/";
constexpr UnitsView kWrapperWord = u"Blueprint";
constexpr std::string_view kWrapperOpen = "Blueprint'";
constexpr char16_t kQuote = u'\'';

std::string ToUtf8(UnitsView text) { return tarnwick::platform::Utf16ToUtf8Portable(text); }

char16_t FoldUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool SameFolded(UnitsView a, UnitsView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldUnit(x) == FoldUnit(y); });
}

bool StartsFolded(UnitsView text, UnitsView prefix) {
  return text.size() >= prefix.size() && SameFolded(text.substr(0, prefix.size()), prefix);
}

// Blanks an editor or a web page leaves around pasted text: ASCII white space, no-break and
// typographic spaces, zero-width spaces and the byte-order mark.
bool IsBlankUnit(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' ||
         (c >= u'\u2000' && c <= u'\u200B') || c == u'\u202F' || c == u'\u205F' || c == u'\u3000' ||
         c == u'\uFEFF';
}

// The straight quote and what word processors, chat programs and keyboards put in its place.
bool IsQuoteUnit(char16_t c) {
  return c == u'\'' || c == u'"' || c == u'`' || c == u'\u00B4' ||
         (c >= u'\u2018' && c <= u'\u201F') || c == u'\u2032' || c == u'\u2033';
}

// A character that may stand in a folder or asset name of the game.
bool IsNameUnit(char16_t c) {
  constexpr UnitsView kKeptOut = u"\\:*?\"<>|,./";
  return c >= 0x20 && c != 0x7F && !IsBlankUnit(c) && !IsQuoteUnit(c) &&
         kKeptOut.find(c) == UnitsView::npos;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool AllNameUnits(UnitsView name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsNameUnit);
}

UnitsView TrimBlanks(UnitsView text) {
  while (!text.empty() && IsBlankUnit(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankUnit(text.back())) text.remove_suffix(1);
  return text;
}

bool OnlyQuotesAndBlanks(UnitsView text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return IsQuoteUnit(c) || IsBlankUnit(c); });
}

// "’ (U+2019)" for a character an admin may not tell from another.
std::string Named(char16_t c) {
  char code[16];
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
  return ToUtf8(UnitsView(&c, 1)) + (c < 0x80 ? "" : code);
}

// ---- the rule ----------------------------------------------------------------------------------

// ASCII letters in lower case: the only letters whose case the comparisons here ignore.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The entry's judgement when it has the plugin's form: clean when it matches a known class or
// has the game's form and differs from no known class only in letter case; none when it does
// not have the form at all.
std::optional<IgnoreEntryAdvice> JudgeWellFormed(std::string_view entry,
                                                 const KnownClasses& known) {
  if (known.Matches(entry)) return IgnoreEntryAdvice{};
  const std::optional<std::string> class_path = GameClassOf(entry);
  if (!class_path) return std::nullopt;
  if (const std::string* same = known.SameIgnoringCase(*class_path); same && *same != *class_path) {
    return IgnoreEntryAdvice{{"its letter case differs from the game's class " + *same +
                              " (the game's paths keep their capitals)"},
                             BlueprintPathFor(*same)};
  }
  return IgnoreEntryAdvice{};
}

// ---- an entry taken apart ----------------------------------------------------------------------

// An entry around a path under /Game/: what stands before the wrapper's word, the word, the
// quotes, the path and what follows the closing quote.
struct EntryParts {
  bool outer_blanks = false;      // blanks before or after the whole entry
  bool inner_blanks = false;      // blanks between a quote and the path
  Units lead;                     // text before the word: a pasted command, stray quotes
  Units word;                     // "Blueprint" in the plugin's form
  std::optional<char16_t> open;   // the quote after the word
  Units path;                     // the path, blanks around it removed
  std::optional<char16_t> close;  // the quote after the path
  Units tail;                     // text after the closing quote
};

// Where the path of the game's folder starts: at "/Game/" or "Game/" (any letter case, either
// slash); npos when the entry names no such path.
std::size_t FindGameRoot(UnitsView text) {
  for (std::size_t at = text.find_first_of(u"Gg"); at != UnitsView::npos;
       at = text.find_first_of(u"Gg", at + 1)) {
    const UnitsView rest = text.substr(at);
    if (rest.size() < 5 || !StartsFolded(rest, u"game") || (rest[4] != u'/' && rest[4] != u'\\')) {
      continue;
    }
    if (at > 0 && (text[at - 1] == u'/' || text[at - 1] == u'\\')) return at - 1;
    if (at == 0 || !IsNameUnit(text[at - 1])) return at;
  }
  return UnitsView::npos;
}

std::optional<EntryParts> TakeApart(UnitsView entry) {
  EntryParts parts;
  const UnitsView text = TrimBlanks(entry);
  parts.outer_blanks = text.size() != entry.size();
  const std::size_t root = FindGameRoot(text);
  if (root == UnitsView::npos) return std::nullopt;

  UnitsView before = TrimBlanks(text.substr(0, root));
  const UnitsView rest = text.substr(root);
  parts.inner_blanks = !before.empty() && IsQuoteUnit(before.back()) && before.size() < root;
  if (!before.empty() && IsQuoteUnit(before.back())) {
    parts.open = before.back();
    before.remove_suffix(1);
  }
  std::size_t word = before.size();
  while (word > 0 && IsAsciiLetter(before[word - 1])) --word;
  parts.word = Units(before.substr(word));
  parts.lead = Units(TrimBlanks(before.substr(0, word)));

  std::size_t end = std::find_if(rest.begin(), rest.end(), IsQuoteUnit) - rest.begin();
  if (end < rest.size()) {
    parts.close = rest[end];
    parts.tail = Units(TrimBlanks(rest.substr(end + 1)));
  } else {
    end = std::find_if(rest.begin(), rest.end(), IsBlankUnit) - rest.begin();
    parts.tail = Units(TrimBlanks(rest.substr(end)));
  }
  const UnitsView path = rest.substr(0, end);
  parts.path = Units(TrimBlanks(path));
  if (parts.path.size() != path.size()) parts.inner_blanks = true;
  return parts;
}

// "admincheat SpawnDino "…" 500 0 0 120": the command with the blueprint path left out.
std::string CommandAround(const EntryParts& parts) {
  const bool space_before = !parts.lead.empty() && !IsQuoteUnit(parts.lead.back());
  const bool space_after = !parts.tail.empty() && !IsQuoteUnit(parts.tail.front());
  return ToUtf8(parts.lead) + (space_before ? " " : "") + "…" + (space_after ? " " : "") +
         ToUtf8(parts.tail);
}

// The wrapper, quotes and blanks around the path: what is wrong with them.
void JudgeWrapper(const EntryParts& parts, std::vector<std::string>& faults) {
  const bool command = !OnlyQuotesAndBlanks(parts.lead) || !OnlyQuotesAndBlanks(parts.tail);
  if (command) {
    faults.push_back("is a pasted command (" + CommandAround(parts) + "), not the path alone");
  } else if (!parts.lead.empty() || !parts.tail.empty()) {
    faults.push_back("has extra quote marks around it");
  }
  if (parts.word.empty() && !parts.open) {
    faults.push_back("lacks the Blueprint'...' wrapper around the path");
  } else if (parts.word.empty()) {
    faults.push_back("lacks the word Blueprint before the opening quote");
  } else if (parts.word != kWrapperWord) {
    faults.push_back(SameFolded(parts.word, kWrapperWord)
                         ? "writes Blueprint as " + ToUtf8(parts.word) + " (letter case)"
                         : "is wrapped in " + ToUtf8(parts.word) +
                               "'...', where the plugin writes Blueprint'...'");
  }
  if (!parts.word.empty() && !parts.open) faults.push_back("lacks the ' after Blueprint");
  std::vector<char16_t> wrong;
  for (const auto& quote : {parts.open, parts.close}) {
    if (quote && *quote != kQuote && std::find(wrong.begin(), wrong.end(), *quote) == wrong.end()) {
      wrong.push_back(*quote);
    }
  }
  for (char16_t quote : wrong) {
    faults.push_back("uses " + Named(quote) + " in place of the straight quote '");
  }
  if (!parts.close && (parts.open || !parts.word.empty())) {
    faults.push_back("lacks the closing ' after the path");
  }
  if (parts.outer_blanks) faults.push_back("has blanks before or after it");
  if (parts.inner_blanks) faults.push_back("has blanks between the quotes and the path");
}

// The path itself, mended where the mending is certain. `derivable` turns false where the right
// path cannot be told from the entry alone (a known class may still tell it).
struct MendedPath {
  Units path;                  // "/Game/.../Asset.Asset", without _C
  bool derivable = true;       // the mended path is certain
  bool capitals_lost = false;  // written all in lower case: the right capitals are unknown
};

// The path's characters and its root: blanks, \ between folders, the / before Game/ and the
// capital G, each mended in `path` where the mending is certain.
void JudgeRoot(Units& path, MendedPath& mended, std::vector<std::string>& faults) {
  if (std::any_of(path.begin(), path.end(), IsBlankUnit)) {
    faults.push_back("has a blank inside the path (the game's paths have none)");
    mended.derivable = false;
  }
  if (path.find(u'\\') != Units::npos) {
    faults.push_back("uses \\ in place of / between folders");
    std::replace(path.begin(), path.end(), u'\\', u'/');
  }
  if (path.front() != u'/') {
    faults.push_back("lacks the / before Game/");
    path.insert(path.begin(), u'/');
  }
  if (path.compare(0, kGameRoot.size(), kGameRoot) != 0) {
    faults.push_back("writes /Game/ as " + ToUtf8(UnitsView(path).substr(0, kGameRoot.size())) +
                     " (the game writes /Game/, with a capital G)");
    path.replace(0, kGameRoot.size(), kGameRoot);
    const UnitsView after = UnitsView(path).substr(kGameRoot.size());
    mended.capitals_lost =
        std::none_of(after.begin(), after.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
  }
}

// The part after the asset's name, `named` (none without a dot): the game's path repeats the
// asset's name there. A class's name without that part (Asset_C) gives `asset` without its _C.
void JudgeAssetSuffix(Units& asset, const std::optional<Units>& named, MendedPath& mended,
                      std::vector<std::string>& faults) {
  if (!named) {
    if (asset.size() > 2 && asset.compare(asset.size() - 2, 2, u"_C") == 0) {
      faults.push_back("ends in _C without the .Asset part: it names the class, not its path");
      asset.resize(asset.size() - 2);
      mended.derivable = false;
    } else {
      faults.push_back("lacks the ." + ToUtf8(asset) +
                       " part after the asset's name (the plugin's path repeats the name)");
    }
  } else if (*named == asset + u"_C") {
    faults.push_back(
        "ends in _C (the class's own name; the plugin drops the last two characters of the "
        "class path)");
  } else if (SameFolded(*named, u"uasset")) {
    faults.push_back(
        "ends in .uasset, the file's name, where the plugin's path repeats the "
        "asset's name: ." +
        ToUtf8(asset));
  } else if (*named != asset) {
    faults.push_back("has ." + ToUtf8(*named) + " after the asset's name " + ToUtf8(asset) +
                     ", where the game's path repeats the name: ." + ToUtf8(asset));
    mended.derivable = false;
  }
}

// Every folder and asset name below /Game/ is there and holds only what the game's names hold.
bool NamesHold(UnitsView below, std::vector<std::string>& faults) {
  std::size_t start = 0;
  while (start <= below.size()) {
    std::size_t stop = below.find_first_of(u"/.", start);
    if (stop == UnitsView::npos) stop = below.size();
    const UnitsView name = below.substr(start, stop - start);
    if (name.empty()) {
      faults.push_back("has an empty folder or asset name (// or a / at an end)");
      return false;
    }
    const auto bad = std::find_if_not(name.begin(), name.end(), IsNameUnit);
    if (bad != name.end()) {
      faults.push_back("holds " + Named(*bad) + ", which no name in the game's paths holds");
      return false;
    }
    start = stop + 1;
  }
  return true;
}

MendedPath JudgePath(Units path, std::vector<std::string>& faults) {
  MendedPath mended;
  JudgeRoot(path, mended, faults);
  const std::size_t slash = path.rfind(u'/');
  const Units folders = path.substr(0, slash);
  const Units leaf = path.substr(slash + 1);
  const std::size_t dot = leaf.find(u'.');
  Units asset = leaf.substr(0, dot);
  if (asset.empty()) {
    faults.push_back("lacks the asset's name after the last /");
    mended.derivable = false;
    mended.path = path;
    return mended;
  }
  JudgeAssetSuffix(asset, dot == Units::npos ? std::nullopt : std::optional(leaf.substr(dot + 1)),
                   mended, faults);
  mended.path = folders + u'/' + asset + u'.' + asset;
  if (!NamesHold(UnitsView(mended.path).substr(kGameRoot.size()), faults)) {
    mended.derivable = false;
  }
  return mended;
}

// A known class the entry names without its path, in one of its words; none unless exactly one
// class fits.
const std::string* NamedClass(UnitsView entry, const KnownClasses& known) {
  const std::string* found = nullptr;
  std::size_t start = 0;
  while (start < entry.size()) {
    std::size_t stop =
        std::find_if(entry.begin() + start, entry.end(), IsBlankUnit) - entry.begin();
    UnitsView word = entry.substr(start, stop - start);
    start = stop + 1;
    if (StartsFolded(word, kWrapperWord) && word.size() > kWrapperWord.size() &&
        IsQuoteUnit(word[kWrapperWord.size()])) {
      word.remove_prefix(kWrapperWord.size());
    }
    while (!word.empty() && IsQuoteUnit(word.front())) word.remove_prefix(1);
    while (!word.empty() && IsQuoteUnit(word.back())) word.remove_suffix(1);
    if (word.empty()) continue;
    const std::string* named = known.Named(ToUtf8(word));
    if (!named) continue;
    if (found && *found != *named) return nullptr;
    found = named;
  }
  return found;
}

}  // namespace

bool IsGameClassPath(std::string_view class_path) {
  const Units path = Utf8ToUtf16(class_path);
  if (path.compare(0, kGameRoot.size(), kGameRoot) != 0) return false;
  const UnitsView below = UnitsView(path).substr(kGameRoot.size());
  const std::size_t slash = below.rfind(u'/');
  const UnitsView leaf = slash == UnitsView::npos ? below : below.substr(slash + 1);
  if (slash != UnitsView::npos) {
    const UnitsView folders = below.substr(0, slash);
    std::size_t start = 0;
    while (start <= folders.size()) {
      std::size_t stop = folders.find(u'/', start);
      if (stop == UnitsView::npos) stop = folders.size();
      if (!AllNameUnits(folders.substr(start, stop - start))) return false;
      start = stop + 1;
    }
  }
  const std::size_t dot = leaf.find(u'.');
  if (dot == UnitsView::npos) return false;
  const UnitsView asset = leaf.substr(0, dot);
  return AllNameUnits(asset) && leaf.substr(dot + 1) == Units(asset) + u"_C";
}

std::optional<std::string> GameClassOf(std::string_view entry) {
  if (entry.size() <= kWrapperOpen.size() || entry.substr(0, kWrapperOpen.size()) != kWrapperOpen ||
      entry.back() != '\'') {
    return std::nullopt;
  }
  // The plugin drops the class path's last two characters, "_C": put them back, and keep the
  // class only if the plugin's own builder gives the entry back from it.
  std::string class_path(entry.substr(kWrapperOpen.size(), entry.size() - kWrapperOpen.size() - 1));
  class_path += "_C";
  if (!IsGameClassPath(class_path) || BlueprintPathFor(class_path) != entry) return std::nullopt;
  return class_path;
}

KnownClasses::KnownClasses(const std::vector<std::string>& class_paths) {
  const auto add = [](std::unordered_map<std::string, std::string>& index, const std::string& key,
                      const std::string& path) {
    const auto [at, added] = index.emplace(Folded(key), path);
    if (!added && at->second != path) at->second.clear();  // two classes fold alike
  };
  for (const std::string& path : class_paths) {
    blueprints_.insert(BlueprintPathFor(path));
    if (!IsGameClassPath(path)) continue;
    add(by_path_, path, path);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.find('.', slash);
    const std::size_t folder_slash = path.rfind('/', slash - 1);
    const std::string asset = path.substr(slash + 1, dot - slash - 1);
    for (const std::string& name :
         {asset, asset + "_C", asset + "." + asset, asset + "." + asset + "_C",
          path.substr(folder_slash + 1, slash - folder_slash - 1)}) {
      add(by_name_, name, path);
    }
  }
}

bool KnownClasses::Matches(std::string_view entry) const {
  return blueprints_.count(std::string(entry)) > 0;
}

const std::string* KnownClasses::SameIgnoringCase(std::string_view class_path) const {
  const auto it = by_path_.find(Folded(class_path));
  return it == by_path_.end() || it->second.empty() ? nullptr : &it->second;
}

const std::string* KnownClasses::Named(std::string_view name) const {
  const auto it = by_name_.find(Folded(name));
  return it == by_name_.end() || it->second.empty() ? nullptr : &it->second;
}

IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry,
                                     const std::vector<std::string>& known_classes) {
  return ExamineIgnoreEntry(entry, KnownClasses(known_classes));
}

IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry, const KnownClasses& known) {
  if (auto judged = JudgeWellFormed(entry, known)) return *judged;

  IgnoreEntryAdvice advice;
  const Units units = Utf8ToUtf16(entry);
  if (TrimBlanks(units).empty()) {
    advice.faults.push_back(entry.empty() ? "is empty" : "holds only blanks");
    return advice;
  }
  std::optional<std::string> candidate;
  if (const std::optional<EntryParts> parts = TakeApart(units)) {
    JudgeWrapper(*parts, advice.faults);
    const MendedPath mended = JudgePath(parts->path, advice.faults);
    const std::string class_path = ToUtf8(mended.path) + "_C";
    if (const std::string* same = known.SameIgnoringCase(class_path)) {
      if (same->substr(kGameRoot.size()) != class_path.substr(kGameRoot.size())) {
        advice.faults.push_back("its letter case differs from the game's class " + *same +
                                " (the game's paths keep their capitals)");
      }
      candidate = BlueprintPathFor(*same);
    } else if (mended.derivable && !mended.capitals_lost) {
      candidate = BlueprintPathFor(class_path);
    }
  } else {
    const UnitsView text = TrimBlanks(units);
    if (StartsFolded(text, u"/Script/") || text.find(u"/Script/") != UnitsView::npos) {
      advice.faults.push_back(
          "names a class of the game's code (/Script/...), not a creature's blueprint under "
          "/Game/");
    } else {
      advice.faults.push_back(std::any_of(text.begin(), text.end(), IsBlankUnit)
                                  ? "is a pasted command or several words, not a path under /Game/"
                                  : "names " + ToUtf8(text) +
                                        " without the whole path under /Game/");
    }
    if (const std::string* named = NamedClass(text, known)) candidate = BlueprintPathFor(*named);
  }
  if (advice.faults.empty()) {
    advice.faults.push_back("is not of the form Blueprint'/Game/<folders>/<Asset>.<Asset>'");
  }
  // Offered only if it passes this very judgement.
  if (candidate && candidate != entry) {
    const auto again = JudgeWellFormed(*candidate, known);
    if (again && again->faults.empty()) advice.corrected = candidate;
  }
  return advice;
}

}  // namespace sim::server
