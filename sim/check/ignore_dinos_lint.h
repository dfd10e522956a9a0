// What an IgnoreDinos entry can match, and how to write one that does. The plugin spares a
// creature when an entry equals, byte for byte, the text BlueprintPathText builds from the
// creature's class path. A creature class of the game (mods included: they live under /Game/ too)
// has the path /Game/<folders>/<Asset>.<Asset>_C, so an entry can only ever match when it has the
// form Blueprint'/Game/<folders>/<Asset>.<Asset>'. Every entry is judged against that form through
// the plugin's own builder and against the catalog of the game's creatures. A string is offered
// only where it follows from the entry itself (a mod's path) or is the catalog path of exactly one
// creature the entry names, and only when it passes the same judgement.
#ifndef TARNWICK_SIM_CHECK_IGNORE_DINOS_LINT_H_
#define TARNWICK_SIM_CHECK_IGNORE_DINOS_LINT_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sim/catalog/catalog.h"

namespace sim::check {

// True when `class_path` has the form of a creature class of the game: "/Game/", folder names
// separated by "/", then "<Asset>.<Asset>_C" (the second name in letters of either case); every
// name non-empty and free of blanks, quotes, control characters and the characters the game keeps
// out of names (\ : * ? " < > | , .).
bool IsGameClassPath(std::string_view class_path);

// The class path of the game's form whose blueprint path, as the plugin builds it, is `entry`;
// none when no class of the game gives that text.
std::optional<std::string> GameClassOf(std::string_view entry);

// True for a class path under /Game/Mods/, where the game keeps the creatures of mods: the
// catalog cannot know them.
bool IsModClassPath(std::string_view class_path);

struct IgnoreEntryAdvice {
  // What keeps the entry from ever sparing a creature of the game, one part each (the wrapper, a
  // quote, blanks, _C, the case of /Game/, the .Asset part, a pasted command, a path no creature
  // of the game has, ...). Empty: the entry spares a creature of the catalog, a class the run
  // spawns, or a mod's class.
  std::vector<std::string> faults;
  // The entries to write in its place, one for each creature it names; each passes this
  // judgement with no fault. Empty when none can be derived.
  std::vector<std::string> offered;
  // The catalog's creatures the entry may mean when it fits several and none is offered.
  std::vector<std::string> choices;
  // A mod's path (under /Game/Mods/) of the plugin's form that no class of the run confirms:
  // right in form, but the catalog cannot verify it.
  bool unverified_mod = false;
};

// The class paths of the creatures a run spawns (a scenario's classes, mods among them), indexed
// once for the judgement of many entries.
class KnownClasses {
 public:
  explicit KnownClasses(const std::vector<std::string>& class_paths);

  // True when `entry` is the blueprint path of a known class, whatever its form.
  bool Matches(std::string_view entry) const;
  // The known class of the game's form that equals `class_path` in another letter case (or the
  // same); none when there is none, or more than one.
  const std::string* SameIgnoringCase(std::string_view class_path) const;
  // The known class of the game's form that `name` stands for, in any letter case: its asset's
  // name, with or without _C or the .Asset part. None when no class or more than one fits.
  const std::string* Named(std::string_view name) const;

 private:
  std::unordered_set<std::string> blueprints_;
  // Letter case folded to the known class path; "" where two classes fold alike.
  std::unordered_map<std::string, std::string> by_path_;
  std::unordered_map<std::string, std::string> by_name_;
};

// Judges one entry against the game's creatures in `catalog` and the classes of the run in
// `known` (a mod's class the run spawns counts as verified).
IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry, const KnownClasses& known,
                                     const catalog::Catalog& catalog);
// The same against the game's catalog.
IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry,
                                     const std::vector<std::string>& known_classes);

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_IGNORE_DINOS_LINT_H_
