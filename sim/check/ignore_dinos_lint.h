// What an IgnoreDinos entry can match, and how to write one that does. The plugin spares a
// creature when an entry equals, byte for byte, the text BlueprintPathText builds from the
// creature's class path. A creature class of the game (mods included: they live under /Game/ too)
// has the path /Game/<folders>/<Asset>.<Asset>_C, so an entry can only ever match when it has the
// form Blueprint'/Game/<folders>/<Asset>.<Asset>'. Every entry is judged against that form through
// the plugin's own builder; corrected strings are offered only where they can be derived, and only
// when they pass the same judgement.
#ifndef TARNWICK_SIM_CHECK_IGNORE_DINOS_LINT_H_
#define TARNWICK_SIM_CHECK_IGNORE_DINOS_LINT_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sim::server {

// True when `class_path` has the form of a creature class of the game: "/Game/", folder names
// separated by "/", then "<Asset>.<Asset>_C"; every name non-empty and free of blanks, quotes,
// control characters and the characters the game keeps out of names (\ : * ? " < > | , .).
bool IsGameClassPath(std::string_view class_path);

// The class path of the game's form whose blueprint path, as the plugin builds it, is `entry`;
// none when no class of the game gives that text.
std::optional<std::string> GameClassOf(std::string_view entry);

struct IgnoreEntryAdvice {
  // What keeps the entry from ever matching, one part each (the wrapper, a quote, blanks, _C,
  // the case of /Game/, the .Asset part, a pasted command, ...). Empty: the entry can match.
  std::vector<std::string> faults;
  // The entry as it must be written, when that can be derived from the entry itself or from a
  // known class; it always passes this judgement with no fault.
  std::optional<std::string> corrected;
};

// The class paths of creatures the simulator knows (its default population, a scenario's
// classes), indexed once for the judgement of many entries.
class KnownClasses {
 public:
  explicit KnownClasses(const std::vector<std::string>& class_paths);

  // True when `entry` is the blueprint path of a known class, whatever its form.
  bool Matches(std::string_view entry) const;
  // The known class of the game's form that equals `class_path` in another letter case (or the
  // same); none when there is none, or more than one.
  const std::string* SameIgnoringCase(std::string_view class_path) const;
  // The known class of the game's form that `name` stands for, in any letter case: its asset's
  // name, with or without _C or the .Asset part, or the folder it lies in. None when no class or
  // more than one fits.
  const std::string* Named(std::string_view name) const;

 private:
  std::unordered_set<std::string> blueprints_;
  // Letter case folded to the known class path; "" where two classes fold alike.
  std::unordered_map<std::string, std::string> by_path_;
  std::unordered_map<std::string, std::string> by_name_;
};

// Judges one entry. An entry equal to the blueprint path of a known class matches it; an entry
// that differs from one only in letter case is corrected to it, and a bare class or asset name
// ("Rex_Character_BP_C") is completed from them.
IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry, const KnownClasses& known);
IgnoreEntryAdvice ExamineIgnoreEntry(std::string_view entry,
                                     const std::vector<std::string>& known_classes);

}  // namespace sim::server

#endif  // TARNWICK_SIM_CHECK_IGNORE_DINOS_LINT_H_
