/*
 * Parses the tab-separated creature catalog into rows and indexes them for lookup by exact path,
 * path in any letter case, name, class name, word search and near misses. The constructor walks
 * the text line by line, keeps the "# date:" line, skips blank and comment lines, requires the
 * header before any row, then parses each row and calls Index. Index files the row's position in
 * creatures_ under each key, so creatures_ must only grow at its end. The lookups gather positions
 * into a std::set, so their results come in catalog order with no duplicates.
 */
#include "sim/catalog/catalog.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "sim/catalog/catalog_text.h"
#include "sim/text/widen.h"
#include "src/culling/blueprint_path.h"
#include "src/host/utf16.h"

namespace sim::catalog {

namespace {

constexpr std::string_view kHeader = "name\tclass_path\tmaps\tsources";
constexpr std::string_view kDateLine = "# date:";
constexpr std::string_view kListSeparator = ", ";
constexpr std::string_view kGameRoot = "/Game/";
// Also bounds Near's window of asset lengths, so only assets within two letters of the given
// length are compared at all.
constexpr std::size_t kTypos = 2;  // edits that still make an asset's name "near"

// Only A-Z are lowered; every other byte, including those of UTF-8 sequences, stays as it is.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name as an admin's words are matched to it: letter case and blanks aside.
std::string FoldedName(std::string_view name) {
  std::string folded;
  for (char c : Folded(name)) {
    if (!IsBlank(c)) folded += c;
  }
  return folded;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Keeps empty parts: Split("a\t\tb", "\t") gives "a", "", "b". An empty text gives no parts, so an
// empty maps cell is an empty list. On the last part stop is npos, and substr clamps the length to
// the end.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  for (std::size_t start = 0;;) {
    const std::size_t stop = text.find(separator, start);
    parts.emplace_back(text.substr(start, stop - start));
    if (stop == std::string_view::npos) return parts;
    start = stop + separator.size();
  }
}

// "/Game/A/B/X.X_C" -> folder "/Game/A/B", asset "X".
std::string_view FolderOf(std::string_view class_path) {
  // With no slash, rfind gives npos and the whole path is the folder.
  return class_path.substr(0, class_path.rfind('/'));
}

// "/Game/A/B/X.X_C" gives leaf "X.X_C", then everything before the first dot: "X". A leaf without
// a dot is kept whole.
std::string_view AssetOf(std::string_view class_path) {
  const std::size_t slash = class_path.rfind('/');
  const std::string_view leaf = class_path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  return leaf.substr(0, leaf.find('.'));
}

// Levenshtein distance when it is at most `limit`, else limit + 1: a band of the table only.
std::size_t DistanceUpTo(std::string_view a, std::string_view b, std::size_t limit) {
  // Ensures a is no longer than b; a length difference above the limit already needs more edits
  // than allowed.
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > limit) return limit + 1;
  const std::size_t over = limit + 1;
  // Reused across calls on the same thread, so a search over many assets does not allocate for
  // every pair.
  thread_local std::vector<std::size_t> previous, current;
  previous.assign(b.size() + 1, over);
  current.assign(b.size() + 1, over);
  for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Only columns i-limit to i+limit are computed; cells outside the band stay at over, which
    // counts as too far.
    const std::size_t from = i > limit ? i - limit : 1;
    const std::size_t to = std::min(b.size(), i + limit);
    std::fill(current.begin(), current.end(), over);
    if (i <= limit) current[0] = i;
    std::size_t best = current[0];
    for (std::size_t j = from; j <= to; ++j) {
      const std::size_t swap = a[i - 1] == b[j - 1] ? 0 : 1;
      // Capping at over keeps every cell at most limit+1. For "rex" against "rax" the one
      // substitution gives 1.
      current[j] = std::min({previous[j - 1] + swap, previous[j] + 1, current[j - 1] + 1, over});
      best = std::min(best, current[j]);
    }
    // Row minima never decrease from one row to the next, so once a row has no cell within the
    // limit, the distance cannot return within it.
    if (best > limit) return over;
    std::swap(previous, current);
  }
  return std::min(previous[b.size()], over);
}

// The path check tests only the /Game/ prefix and the _C suffix, not the folders or the
// Asset.Asset shape in between.
Creature ParseRow(std::string_view line, std::size_t number) {
  const std::vector<std::string> cells = Split(line, "\t");
  const auto fail = [number](const std::string& what) {
    throw std::runtime_error("creature catalog, line " + std::to_string(number) + ": " + what);
  };
  if (cells.size() != 4) {
    fail("a row has 4 tab-separated columns, not " + std::to_string(cells.size()));
  }
  Creature creature{cells[0], cells[1], Split(cells[2], kListSeparator),
                    Split(cells[3], kListSeparator)};
  if (Trimmed(creature.name).empty()) fail("a row without a name");
  const std::string& path = creature.class_path;
  if (path.compare(0, kGameRoot.size(), kGameRoot) != 0 || path.size() < 3 ||
      path.compare(path.size() - 2, 2, "_C") != 0) {
    fail("the class path " + path + " is not of the form /Game/<folders>/<Asset>.<Asset>_C");
  }
  return creature;
}

}  // namespace

Catalog::Catalog(std::string_view text) {
  bool header_seen = false;
  std::size_t number = 0;
  for (const std::string& raw : Split(text, "\n")) {
    ++number;
    // Drops one trailing carriage return, so a file with CRLF line ends reads like one with LF.
    const std::string_view line =
        !raw.empty() && raw.back() == '\r' ? std::string_view(raw).substr(0, raw.size() - 1)
                                           : std::string_view(raw);
    // Tested before the comment skip because this line begins with '#'; a later date line replaces
    // an earlier one.
    if (line.substr(0, kDateLine.size()) == kDateLine) {
      date_ = std::string(Trimmed(line.substr(kDateLine.size())));
      continue;
    }
    // line.front() cannot hit an empty line here: a line that trims to empty has already been
    // skipped.
    if (Trimmed(line).empty() || line.front() == '#') continue;
    if (!header_seen) {
      if (line != kHeader) {
        throw std::runtime_error("creature catalog, line " + std::to_string(number) +
                                 ": the header must be " + std::string(kHeader));
      }
      header_seen = true;
      continue;
    }
    creatures_.push_back(ParseRow(line, number));
    Index(creatures_.size() - 1);
  }
  // Also thrown for empty text or text with only comments.
  if (!header_seen) throw std::runtime_error("creature catalog: no header line");
}

void Catalog::Index(std::size_t at) {
  const Creature& creature = creatures_[at];
  const std::string& path = creature.class_path;
  // Duplicates are refused by exact path and by folded name; paths that differ only in letter case
  // are both kept, which is why by_folded_path_ holds lists.
  if (!by_path_.emplace(path, at).second) {
    throw std::runtime_error("creature catalog: the class path " + path + " is given twice");
  }
  const std::string name = FoldedName(creature.name);
  if (!names_.insert(name).second) {
    throw std::runtime_error("creature catalog: the name " + creature.name + " is given twice");
  }
  const std::string asset = Folded(AssetOf(path));
  by_folded_path_[Folded(path)].push_back(at);
  by_asset_[asset].push_back(at);
  by_folder_[Folded(FolderOf(path))].push_back(at);
  by_name_[name].push_back(at);
  // Lets an admin write the class in any of four forms: "x", "x_c", "x.x" or "x.x_c", with x the
  // folded asset.
  for (const std::string& key : {asset, asset + "_c", asset + "." + asset, asset + "." + asset + "_c"}) {
    by_class_name_[key].push_back(at);
  }
  // Grows the table to the longest asset seen so far, so each length is its own slot.
  if (by_asset_length_.size() <= asset.size()) by_asset_length_.resize(asset.size() + 1);
  by_asset_length_[asset.size()].push_back(at);
  folded_assets_.push_back(asset);
  folded_folders_.push_back(Folded(FolderOf(path)));
}

const Catalog& Catalog::Game() {
  // Built from the compiled-in text on the first call only; if the text is malformed, that first
  // call throws.
  static const Catalog game(CatalogText());
  return game;
}

const Creature* Catalog::ByPath(std::string_view class_path) const {
  const auto it = by_path_.find(std::string(class_path));
  return it == by_path_.end() ? nullptr : &creatures_[it->second];
}

namespace {

std::vector<const Creature*> Pick(const std::vector<Creature>& creatures,
                                  const std::set<std::size_t>& at) {
  std::vector<const Creature*> picked;
  for (std::size_t i : at) picked.push_back(&creatures[i]);
  return picked;
}

void AddFound(const std::unordered_map<std::string, std::vector<std::size_t>>& index,
              const std::string& key, std::set<std::size_t>& found) {
  const auto it = index.find(key);
  if (it != index.end()) found.insert(it->second.begin(), it->second.end());
}

}  // namespace

std::vector<const Creature*> Catalog::ByPathIgnoringCase(std::string_view class_path) const {
  std::set<std::size_t> found;
  AddFound(by_folded_path_, Folded(class_path), found);
  return Pick(creatures_, found);
}

std::vector<const Creature*> Catalog::Named(std::string_view name) const {
  std::set<std::size_t> found;
  AddFound(by_name_, FoldedName(name), found);
  // The name key drops every blank, while the class-name key keeps inner blanks and trims only the
  // ends.
  AddFound(by_class_name_, Folded(Trimmed(name)), found);
  return Pick(creatures_, found);
}

std::vector<const Creature*> Catalog::ByClassName(std::string_view name) const {
  std::set<std::size_t> found;
  AddFound(by_class_name_, Folded(name), found);
  return Pick(creatures_, found);
}

std::vector<const Creature*> Catalog::Search(const std::vector<std::string>& words) const {
  std::vector<std::string> folded;
  for (const std::string& word : words) folded.push_back(Folded(word));
  const auto holds_all = [&folded](const std::string& text) {
    return std::all_of(folded.begin(), folded.end(), [&text](const std::string& word) {
      return text.find(word) != std::string::npos;
    });
  };
  // The creature named by the words first, then those whose names hold them, then the rest.
  std::vector<const Creature*> found[3];
  std::string joined;
  for (const std::string& word : words) joined += word;
  for (const Creature& creature : creatures_) {
    const std::string name = Folded(creature.name);
    if (!holds_all(name + "\n" + Folded(creature.class_path))) continue;
    // Words {"tek", "rex"} join to "tekrex", which equals the folded "Tek Rex" and ranks 0. The
    // "\n" joining name and path above keeps a word from matching across the two. With no words
    // every creature passes holds_all.
    const int rank = FoldedName(creature.name) == FoldedName(joined) ? 0 : holds_all(name) ? 1 : 2;
    found[rank].push_back(&creature);
  }
  found[0].insert(found[0].end(), found[1].begin(), found[1].end());
  found[0].insert(found[0].end(), found[2].begin(), found[2].end());
  return found[0];
}

std::vector<const Creature*> Catalog::Near(std::string_view class_path) const {
  // Tiers, the first that finds any: the same path in other letters; a path a few typing
  // mistakes away (asset and folder each); the same asset elsewhere or the same folder.
  std::set<std::size_t> found;
  AddFound(by_folded_path_, Folded(class_path), found);
  if (!found.empty()) return Pick(creatures_, found);

  const std::string asset = Folded(AssetOf(class_path));
  const std::string folder = Folded(FolderOf(class_path));
  const std::size_t from = asset.size() > kTypos ? asset.size() - kTypos : 0;
  // For an asset of 3 letters this tries lengths 1 to 5, stopping at the longest length the table
  // holds.
  for (std::size_t length = from; length <= asset.size() + kTypos; ++length) {
    if (length >= by_asset_length_.size()) break;
    for (std::size_t at : by_asset_length_[length]) {
      // Both the asset and the folder must be within two edits, so an asset with a typo in another
      // folder falls through to the last tier.
      if (DistanceUpTo(asset, folded_assets_[at], kTypos) <= kTypos &&
          DistanceUpTo(folder, folded_folders_[at], kTypos) <= kTypos) {
        found.insert(at);
      }
    }
  }
  if (!found.empty()) return Pick(creatures_, found);

  // The last tier is the union of the same asset in any folder and any asset in the same folder.
  AddFound(by_asset_, asset, found);
  AddFound(by_folder_, folder, found);
  return Pick(creatures_, found);
}

std::string IgnoreEntryOf(const Creature& creature) {
  // Goes through UTF-16 so the entry is built by the plugin's own BlueprintPathText, the text
  // IgnoreDinos is compared against.
  return tarnwick::platform::Utf16ToUtf8(
      tarnwick::BlueprintPathText(text::Utf8ToUtf16(creature.class_path)));
}

}  // namespace sim::catalog

namespace sim::catalog {

const std::vector<std::string>& CommonIslandClasses() {
  // Common wild creatures of The Island, by the names the game shows.
  static const std::vector<std::string> classes = [] {
    std::vector<std::string> paths;
    for (const char* name : {"Dodo", "Raptor", "Triceratops", "Stegosaurus", "Rex", "Parasaur"}) {
      const Creature* creature = nullptr;
      // Named can return several creatures; only the one whose shown name is exactly this one is
      // taken, and a later exact match replaces an earlier one.
      for (const Creature* named : Catalog::Game().Named(name)) {
        if (named->name == name) creature = named;
      }
      // Thrown from the static's initializer, so a catalog without one of these names fails on
      // every call rather than returning a partial list.
      if (!creature) throw std::logic_error(std::string("the creature catalog has no ") + name);
      paths.push_back(creature->class_path);
    }
    return paths;
  }();
  return classes;
}

}  // namespace sim::catalog
