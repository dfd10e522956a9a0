// The creatures of the game: the name it shows, the class path it reports, the maps it lives on
// and where each row was found. The rows are data (data/creatures.tsv, compiled in); every admin
// aid takes the game's creature classes from here: the check of IgnoreDinos, `classes`,
// `preview` and the simulator's own populations.
#ifndef TARNWICK_SIM_CATALOG_CATALOG_H_
#define TARNWICK_SIM_CATALOG_CATALOG_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sim::catalog {

struct Creature {
  std::string name;                  // as the game shows it; unique in a catalog
  std::string class_path;            // as the game reports it: /Game/<folders>/<Asset>.<Asset>_C
  std::vector<std::string> maps;     // the official maps it lives on
  std::vector<std::string> sources;  // ids of the sources that list it
  // Two independent sources agree on the row; otherwise it is single-source.
  bool confirmed() const { return sources.size() >= 2; }
};

class Catalog {
 public:
  // Reads a catalog in the file's format (comment lines, a "# date:" line, a header, rows of
  // four tab-separated columns). Throws std::runtime_error naming the line of a malformed row or
  // of a name or class path given twice; the build refuses such a file before it gets here.
  explicit Catalog(std::string_view text);

  // The catalog compiled into this program.
  static const Catalog& Game();

  const std::vector<Creature>& creatures() const { return creatures_; }
  // The day the catalog was last brought up to date, "YYYY-MM-DD".
  const std::string& date() const { return date_; }

  // The creature whose class path is exactly `class_path`; null when none.
  const Creature* ByPath(std::string_view class_path) const;
  // The creatures whose class path equals `class_path` but for the letter case of A-Z.
  std::vector<const Creature*> ByPathIgnoringCase(std::string_view class_path) const;
  // The creatures a name stands for: the catalog's name, letter case and blanks aside ("tek
  // rex"), or the class's own name (ByClassName). Several when classes share that name.
  std::vector<const Creature*> Named(std::string_view name) const;
  // The creatures whose class has the name `name` in any letter case: Rex_Character_BP_C,
  // Rex_Character_BP or Rex_Character_BP.Rex_Character_BP. Several when assets in different
  // folders share the name.
  std::vector<const Creature*> ByClassName(std::string_view name) const;
  // The creatures whose name or class path holds every one of `words`, letter case aside: the one
  // the words name first, then those whose names hold them, then those whose paths do, each in
  // catalog order; every creature when there are no words.
  std::vector<const Creature*> Search(const std::vector<std::string>& words) const;
  // The creatures an admin most likely meant by a class path that is not the catalog's: the
  // same path in another letter case, the same asset in another folder, another asset in the
  // same folder, or an asset name up to two typing mistakes away. In catalog order.
  std::vector<const Creature*> Near(std::string_view class_path) const;

 private:
  void Index(std::size_t at);

  std::string date_;
  std::vector<Creature> creatures_;
  std::unordered_map<std::string, std::size_t> by_path_;
  std::unordered_set<std::string> names_;  // folded
  // Keys folded (A-Z to a-z; names also without blanks) to the creatures that fold alike.
  std::unordered_map<std::string, std::vector<std::size_t>> by_folded_path_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_name_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_class_name_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_asset_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_folder_;
  // Folded asset names by their length, for the search of near names; each creature's folded
  // asset and folder.
  std::vector<std::vector<std::size_t>> by_asset_length_;
  std::vector<std::string> folded_assets_;
  std::vector<std::string> folded_folders_;
};

// The entry of IgnoreDinos that spares the creature, as the plugin builds it from the class path:
// Blueprint'/Game/<folders>/<Asset>.<Asset>'.
std::string IgnoreEntryOf(const Creature& creature);

// The class paths of the common creatures of The Island that a generated population draws from
// when a scenario names none, in a fixed order.
const std::vector<std::string>& CommonIslandClasses();

}  // namespace sim::catalog

#endif  // TARNWICK_SIM_CATALOG_CATALOG_H_
