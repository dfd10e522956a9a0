#include "sim/check/ignore_dinos_lint.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "sim/check/config_lint.h"
#include "sim/check/ignore_entry_text.h"
#include "sim/text/widen.h"

namespace sim::check {

namespace {

using catalog::Catalog;
using catalog::Creature;
using namespace entry_text;

constexpr UnitsView kGameRoot = u"/Game/";
constexpr std::string_view kModsRoot = "/Game/Mods/";
constexpr UnitsView kWrapperWord = u"Blueprint";
constexpr std::string_view kWrapperOpen = "Blueprint'";
constexpr char16_t kQuote = u'\'';
// A wildcard that covers more creatures than this is not turned into a list of entries.
constexpr std::size_t kMostWildcardEntries = 8;

bool AllNameUnits(UnitsView name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsNameUnit);
}

bool OnlyQuotesAndBlanks(UnitsView text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return IsQuoteUnit(c) || IsBlankUnit(c); });
}

// ASCII letters in lower case: the only letters whose case the comparisons here ignore.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool IsModFolded(std::string_view class_path) {
  return Folded(class_path.substr(0, kModsRoot.size())) == Folded(kModsRoot);
}

// /Game/mods/... as /Game/Mods/...: the game's folder of mods has one spelling.
std::string MendModsFolder(const std::string& class_path, std::vector<std::string>& faults) {
  if (!IsModFolded(class_path) || IsModClassPath(class_path)) return class_path;
  faults.push_back("writes the folder of mods as " + class_path.substr(0, kModsRoot.size()) +
                   " (the game writes /Game/Mods/)");
  return std::string(kModsRoot) + class_path.substr(kModsRoot.size());
}

// `text` matches `pattern`, where * stands for any run of characters; letter case aside.
bool WildcardMatches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] != '*' &&
        Folded(pattern.substr(p, 1)) == Folded(text.substr(t, 1))) {
      ++p, ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++, resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1, t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// What the judgement of one entry consults: the game's creatures and the classes of the run.
struct Context {
  const KnownClasses& known;
  const Catalog& catalog;
};

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

std::vector<std::string> NamesOf(const std::vector<const Creature*>& creatures) {
  std::vector<std::string> names;
  for (const Creature* creature : creatures) names.push_back(creature->name);
  return names;
}

// The advice for creatures found: one is offered; several are listed for the admin to choose.
void Found(const std::vector<const Creature*>& creatures, IgnoreEntryAdvice& advice) {
  if (creatures.size() == 1) {
    advice.offered.push_back(catalog::IgnoreEntryOf(*creatures.front()));
  } else {
    advice.choices = NamesOf(creatures);
  }
}

// A class path of the game's form that the catalog does not hold and that is no mod's.
void NotInCatalog(const std::string& class_path, const Context& context,
                  IgnoreEntryAdvice& advice) {
  advice.faults.push_back("no creature of the game has this path (the catalog of the game's "
                          "creatures, dated " +
                          context.catalog.date() +
                          ", holds none; a creature newer than that is not in it)");
  const std::vector<const Creature*> near = context.catalog.Near(class_path);
  if (!near.empty()) Found(near, advice);
}

// ---- an entry of the plugin's form -------------------------------------------------------------

// The judgement of an entry that has the plugin's form (or is the path of a class the run
// spawns); none when it does not have the form at all.
std::optional<IgnoreEntryAdvice> JudgeWellFormed(std::string_view entry, const Context& context) {
  const std::optional<std::string> class_path = GameClassOf(entry);
  if (!class_path) {
    // A mod's class of another form that the run spawns: the entry spares it there.
    const bool mod = entry.substr(0, kWrapperOpen.size()) == kWrapperOpen &&
                     IsModClassPath(entry.substr(kWrapperOpen.size()));
    if (mod && context.known.Matches(entry)) return IgnoreEntryAdvice{};
    return std::nullopt;
  }
  if (context.catalog.ByPath(*class_path)) return IgnoreEntryAdvice{};
  IgnoreEntryAdvice advice;
  const std::vector<const Creature*> same = context.catalog.ByPathIgnoringCase(*class_path);
  if (!same.empty()) {
    advice.faults.push_back("its letter case differs from the game's class " +
                            same.front()->class_path + " (the game's paths keep their capitals)");
    Found(same, advice);
    return advice;
  }
  if (IsModFolded(*class_path)) {
    if (context.known.Matches(entry)) return advice;
    const std::string mod = MendModsFolder(*class_path, advice.faults);
    if (const std::string* known = context.known.SameIgnoringCase(mod)) {
      advice.faults.push_back("its letter case differs from the class this run spawns, " + *known);
      advice.offered.push_back(BlueprintPathFor(*known));
    } else if (mod != *class_path) {
      advice.offered.push_back(BlueprintPathFor(mod));
    } else {
      advice.unverified_mod = true;
    }
    return advice;
  }
  NotInCatalog(*class_path, context, advice);
  return advice;
}

// ---- the wrapper around a path -----------------------------------------------------------------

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
  if (parts.blank_after_word) faults.push_back("has a blank between Blueprint and its quote");
  if (!parts.word.empty() && !parts.open) faults.push_back("lacks the ' after Blueprint");
  std::vector<char16_t> wrong;
  for (const auto& quote : {parts.open, parts.close}) {
    if (quote && *quote != kQuote && std::find(wrong.begin(), wrong.end(), *quote) == wrong.end()) {
      wrong.push_back(*quote);
    }
  }
  for (char16_t quote : wrong) {
    faults.push_back("uses " + ShownUnit(quote) + " in place of the straight quote '");
  }
  if (!parts.close && (parts.open || !parts.word.empty())) {
    faults.push_back("lacks the closing ' after the path");
  }
  if (parts.outer_blanks) {
    const std::string unseen = UnseenIn(parts.outer);
    faults.push_back("has blanks before or after it" + (unseen.empty() ? "" : " (" + unseen + ")"));
  }
  if (parts.inner_blanks) faults.push_back("has blanks between the quotes and the path");
}

// ---- the path ----------------------------------------------------------------------------------

// The path itself, mended where the mending is certain. `derivable` turns false where the right
// path cannot be told from the entry alone (the catalog may still tell it).
struct MendedPath {
  Units path;                  // "/Game/.../Asset.Asset", without _C
  bool derivable = true;       // the mended path is certain
  bool capitals_lost = false;  // written all in lower case: the right capitals are unknown
  bool wildcard = false;       // holds a *
};

// A path of the game's files on disk: the class path starts at /Game/ where the file's path has
// ShooterGame/Content/.
void JudgeFilePath(Units& path, std::vector<std::string>& faults) {
  std::replace(path.begin(), path.end(), u'\\', u'/');
  constexpr UnitsView kContent = u"shootergame/content/";
  std::size_t at = 0;
  while (at + kContent.size() <= path.size() &&
         !SameFolded(UnitsView(path).substr(at, kContent.size()), kContent)) {
    ++at;
  }
  faults.push_back("is the path of the game's file on disk (" +
                   Visible(UnitsView(path).substr(0, at + kContent.size())) +
                   "...), not of its class, which starts at /Game/ in place of "
                   "ShooterGame/Content/");
  path.replace(0, at + kContent.size(), kGameRoot);
}

// The path's characters and its root: invisible characters, blanks, \ between folders, the /
// before Game/ and the capital G, each mended in `path` where the mending is certain.
void JudgeRoot(Units& path, MendedPath& mended, std::vector<std::string>& faults) {
  Units invisible;
  std::copy_if(path.begin(), path.end(), std::back_inserter(invisible), IsInvisibleUnit);
  if (!invisible.empty()) {
    faults.push_back("holds the invisible character " + UnseenIn(invisible) + " inside the path");
    path.erase(std::remove_if(path.begin(), path.end(), IsInvisibleUnit), path.end());
  }
  const auto blanks = std::remove_if(path.begin(), path.end(), IsBlankUnit);
  if (blanks != path.end()) {
    faults.push_back("has a blank inside the path (the game's paths have none)");
    path.erase(blanks, path.end());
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
    faults.push_back("ends in .uasset, the file's name, where the plugin's path repeats the "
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
      faults.push_back("holds " + ShownUnit(*bad) + ", which no name in the game's paths holds");
      return false;
    }
    start = stop + 1;
  }
  return true;
}

MendedPath JudgePath(Units path, bool file_path, std::vector<std::string>& faults) {
  MendedPath mended;
  if (file_path) JudgeFilePath(path, faults);
  JudgeRoot(path, mended, faults);
  if (path.find(u'*') != Units::npos) {
    faults.push_back("uses * as a wildcard: the plugin compares whole paths, byte for byte, and "
                     "knows no wildcards, so each creature needs an entry of its own");
    mended.path = path;
    mended.wildcard = true;
    return mended;
  }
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

// The catalog's creatures a wildcard covers, each offered while they are few.
void JudgeWildcard(const std::string& pattern, const Context& context, IgnoreEntryAdvice& advice) {
  std::vector<const Creature*> covered;
  for (const Creature& creature : context.catalog.creatures()) {
    const std::string& path = creature.class_path;
    if (WildcardMatches(pattern, std::string_view(path).substr(0, path.size() - 2)) ||
        WildcardMatches(pattern, creature.name)) {
      covered.push_back(&creature);
    }
  }
  if (covered.empty()) {
    advice.faults.push_back("it covers no creature of the game");
  } else if (covered.size() > kMostWildcardEntries) {
    advice.faults.push_back("it covers " + std::to_string(covered.size()) +
                            " creatures of the game: list the ones to spare");
  } else {
    for (const Creature* creature : covered) {
      advice.offered.push_back(catalog::IgnoreEntryOf(*creature));
    }
  }
}

// The class a mended path stands for: the catalog's, a class of the run (mods), the mended path
// itself where it is certain and a mod's, or the creatures near it.
void FindClass(const MendedPath& mended, const Context& context, IgnoreEntryAdvice& advice) {
  const std::string class_path = ToUtf8(mended.path) + "_C";
  if (const Creature* creature = context.catalog.ByPath(class_path)) {
    advice.offered.push_back(catalog::IgnoreEntryOf(*creature));
    return;
  }
  const std::vector<const Creature*> same = context.catalog.ByPathIgnoringCase(class_path);
  if (!same.empty()) {
    if (same.size() == 1 && same.front()->class_path.substr(kGameRoot.size()) !=
                                class_path.substr(kGameRoot.size())) {
      advice.faults.push_back("its letter case differs from the game's class " +
                              same.front()->class_path + " (the game's paths keep their capitals)");
    }
    Found(same, advice);
    return;
  }
  if (!IsModFolded(class_path)) {
    NotInCatalog(class_path, context, advice);
    return;
  }
  if (const std::string* known = context.known.SameIgnoringCase(class_path)) {
    if (known->substr(kGameRoot.size()) != class_path.substr(kGameRoot.size())) {
      advice.faults.push_back("its letter case differs from the class this run spawns, " + *known);
    }
    advice.offered.push_back(BlueprintPathFor(*known));
  } else if (mended.derivable && !mended.capitals_lost) {
    advice.offered.push_back(BlueprintPathFor(MendModsFolder(class_path, advice.faults)));
  }
}

IgnoreEntryAdvice ExaminePath(const EntryParts& parts, const Context& context) {
  IgnoreEntryAdvice advice;
  JudgeWrapper(parts, advice.faults);
  const MendedPath mended = JudgePath(parts.path, parts.file_path, advice.faults);
  if (mended.wildcard) {
    JudgeWildcard(ToUtf8(mended.path), context, advice);
  } else {
    FindClass(mended, context, advice);
  }
  return advice;
}

// ---- names -------------------------------------------------------------------------------------

// A class the run spawns that one of the words names (a mod's, which the catalog cannot know).
const std::string* KnownNamed(const std::vector<UnitsView>& words, const KnownClasses& known) {
  const std::string* found = nullptr;
  for (UnitsView word : words) {
    const std::string* named = known.Named(ToUtf8(word));
    if (!named || !IsModClassPath(*named)) continue;
    if (found && *found != *named) return nullptr;
    found = named;
  }
  return found;
}

// Plain spaces and tabs off both ends; the blanks an admin cannot see stay, to be shown.
UnitsView TrimSpaces(UnitsView text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// The words of a piece, quotes and the wrapper's word taken off each.
std::vector<UnitsView> WordsOf(UnitsView text) {
  std::vector<UnitsView> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t stop =
        std::find_if(text.begin() + start, text.end(), IsBlankUnit) - text.begin();
    UnitsView word = text.substr(start, stop - start);
    start = stop + 1;
    if (StartsFolded(word, kWrapperWord) && word.size() > kWrapperWord.size() &&
        IsQuoteUnit(word[kWrapperWord.size()])) {
      word.remove_prefix(kWrapperWord.size());
    }
    while (!word.empty() && IsQuoteUnit(word.front())) word.remove_prefix(1);
    while (!word.empty() && IsQuoteUnit(word.back())) word.remove_suffix(1);
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// A piece without a path: a creature's name as the catalog gives it, a class's name, or a
// pasted command holding one. A name becomes a path only when it is exactly a catalog name.
IgnoreEntryAdvice ExamineName(UnitsView piece, const Context& context) {
  IgnoreEntryAdvice advice;
  Units text(TrimBlanks(piece));
  text.erase(std::remove_if(text.begin(), text.end(), IsInvisibleUnit), text.end());
  UnitsView bare = text;
  while (!bare.empty() && IsQuoteUnit(bare.front())) bare.remove_prefix(1);
  while (!bare.empty() && IsQuoteUnit(bare.back())) bare.remove_suffix(1);
  const std::string name = ToUtf8(TrimBlanks(bare));
  if (text.find(u"/Script/") != Units::npos) {
    advice.faults.push_back(
        "names a class of the game's code (/Script/...), not a creature's blueprint under "
        "/Game/");
    return advice;
  }
  if (name.find('*') != std::string::npos) {
    advice.faults.push_back("uses * as a wildcard: the plugin compares whole paths, byte for "
                            "byte, and knows no wildcards, so each creature needs an entry of "
                            "its own");
    JudgeWildcard(name, context, advice);
    return advice;
  }
  std::vector<const Creature*> found = context.catalog.Named(name);
  const std::vector<UnitsView> words = WordsOf(bare);
  const bool pasted = words.size() > 1 && found.empty();
  if (found.empty()) {
    for (UnitsView word : words) {
      for (const Creature* creature : context.catalog.ByClassName(ToUtf8(word))) {
        if (std::find(found.begin(), found.end(), creature) == found.end()) {
          found.push_back(creature);
        }
      }
    }
  }
  advice.faults.push_back(pasted
                              ? "is a pasted command or several words, not a path under /Game/"
                              : "names " + Visible(TrimSpaces(piece)) +
                                    " without the whole path under /Game/");
  if (!found.empty()) {
    Found(found, advice);
  } else if (const std::string* known = KnownNamed(words, context.known)) {
    advice.offered.push_back(BlueprintPathFor(*known));
  }
  return advice;
}

IgnoreEntryAdvice ExaminePiece(UnitsView piece, const Context& context) {
  if (const std::optional<EntryParts> parts = TakeApart(piece)) return ExaminePath(*parts, context);
  return ExamineName(piece, context);
}

// An entry that holds several creatures: one offered entry for each piece that names one.
IgnoreEntryAdvice ExamineSeveral(const std::vector<UnitsView>& pieces, const Context& context) {
  IgnoreEntryAdvice advice;
  std::string listed;
  for (UnitsView piece : pieces) listed += (listed.empty() ? "" : ", ") + Visible(TrimSpaces(piece));
  advice.faults.push_back("holds " + std::to_string(pieces.size()) + " creatures in one string (" +
                          listed +
                          "): the plugin compares the whole entry, so each creature needs an "
                          "entry of its own");
  for (UnitsView piece : pieces) {
    IgnoreEntryAdvice one = ExaminePiece(piece, context);
    for (std::string& offered : one.offered) {
      if (std::find(advice.offered.begin(), advice.offered.end(), offered) ==
          advice.offered.end()) {
        advice.offered.push_back(std::move(offered));
      }
    }
    if (!one.choices.empty()) {
      advice.faults.push_back("\"" + Visible(piece) + "\" fits several creatures (" +
                              Joined(one.choices) + ")");
    } else if (one.offered.empty()) {
      advice.faults.push_back("no creature of the game is found for \"" + Visible(piece) + "\"");
    }
  }
  return advice;
}

// Offered strings that do not pass the judgement again are not offered.
void KeepPassing(IgnoreEntryAdvice& advice, std::string_view entry, const Context& context) {
  std::vector<std::string> passing;
  for (std::string& offered : advice.offered) {
    if (offered == entry) continue;
    const auto again = JudgeWellFormed(offered, context);
    if (again && again->faults.empty()) passing.push_back(std::move(offered));
  }
  advice.offered = std::move(passing);
}

}  // namespace

bool IsGameClassPath(std::string_view class_path) {
  const Units path = text::Utf8ToUtf16(class_path);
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
  // The class's name repeats the asset's, in the game's own letters, which now and then differ
  // from the asset's in case (MEgaMegalodon_Character_BP.MegaMegalodon_Character_BP_C).
  const UnitsView named = leaf.substr(dot + 1);
  return AllNameUnits(asset) && named.size() == asset.size() + 2 &&
         SameFolded(named.substr(0, asset.size()), asset) && named.substr(asset.size()) == u"_C";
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

bool IsModClassPath(std::string_view class_path) {
  return class_path.substr(0, kModsRoot.size()) == kModsRoot;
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
    const std::string asset = path.substr(slash + 1, dot - slash - 1);
    for (const std::string& name :
         {asset, asset + "_C", asset + "." + asset, asset + "." + asset + "_C"}) {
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
  return ExamineIgnoreEntry(entry, KnownClasses(known_classes), Catalog::Game());
}

IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry, const KnownClasses& known,
                                     const Catalog& catalog) {
  const Context context{known, catalog};
  if (auto judged = JudgeWellFormed(entry, context)) {
    KeepPassing(*judged, entry, context);
    return *judged;
  }
  const Units units = text::Utf8ToUtf16(entry);
  if (TrimBlanks(units).empty()) {
    IgnoreEntryAdvice advice;
    advice.faults.push_back(entry.empty() ? "is empty" : "holds only blanks");
    return advice;
  }
  const std::vector<UnitsView> pieces = SplitPieces(units);
  IgnoreEntryAdvice advice = pieces.size() > 1 ? ExamineSeveral(pieces, context)
                                               : ExaminePiece(units, context);
  if (advice.faults.empty()) {
    advice.faults.push_back("is not of the form Blueprint'/Game/<folders>/<Asset>.<Asset>'");
  }
  KeepPassing(advice, entry, context);
  return advice;
}

}  // namespace sim::check
