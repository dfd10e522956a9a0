/*
 * Finds settings the plugin accepts but that likely do not do what the writer meant, and returns
 * each as a sentence of advice. LintConfig runs five passes in order: unknown top-level keys,
 * unknown DroppedEggs keys, IgnoreDinos entries, the kill interval and the dropped-egg gate.
 * Values are read through the plugin's own ReadFrom, so each warning states what the plugin would
 * actually read. A value the plugin refuses is skipped and left to the plugin's own checks.
 * Unknown keys get a suggestion from EditDistance, a case-insensitive edit distance with neighbour
 * swaps, which picks the nearest known key within two edits.
 */
#include "sim/server/config_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <sstream>

#include "sim/server/ignore_dinos_lint.h"
#include "sim/server/scenario.h"
#include "sim/server/widen.h"
#include "src/core/config.h"
#include "src/culling/blueprint_path.h"
#include "src/host/utf16.h"

namespace sim::server {

namespace {

using nlohmann::json;
namespace Keys = tarnwick::keys;
namespace Defaults = tarnwick::defaults;

// Misspellings further from every key than this are not guessed at.
constexpr std::size_t kNearEnough = 2;

// Only the ASCII letters A to Z change, so UTF-8 bytes pass through unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

template <class T>
std::string Text(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Where(nullptr, "K") gives "K"; Where("G", "K") gives "G.K".
std::string Where(const char* group, const char* key) {
  return group ? std::string(group) + "." + key : std::string(key);
}

// The plugin's own typed read of `key`, or nothing when the plugin would refuse the value (its
// own checks report that).
template <class T>
std::optional<T> PluginRead(const json& object, const char* group, const char* key,
                            const T& fallback) {
  // Any exception from the typed read, such as a wrong JSON type, becomes nullopt instead of
  // escaping the lint.
  try {
    return tarnwick::ReadFrom(object, group, key, fallback);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---- unknown keys ------------------------------------------------------------------------------

struct KnownKey {
  const char* name;
  bool in_group;  // a key of DroppedEggs
};

std::string KeyList(bool in_group) {
  std::string list;
  auto add = [&list](const char* key) { list += (list.empty() ? "" : ", ") + std::string(key); };
  if (in_group) {
    for (const char* key : Keys::kInDroppedEggs) add(key);
  } else {
    for (const char* key : Keys::kTopLevel) add(key);
  }
  return list;
}

// The known key nearest to `key`, if one is near enough; a key of the same level wins a tie.
std::optional<KnownKey> Nearest(std::string_view key, bool in_group, bool group_keys_only) {
  // The group keys always compete; the top-level keys compete only when a dotted key's tail is
  // being matched.
  std::vector<KnownKey> candidates;
  for (const char* name : Keys::kInDroppedEggs) candidates.push_back({name, true});
  if (!group_keys_only) {
    for (const char* name : Keys::kTopLevel) candidates.push_back({name, false});
  }
  std::optional<KnownKey> best;
  // Starting one past kNearEnough means only a distance of 2 or less can become the best.
  std::size_t best_distance = kNearEnough + 1;
  for (const KnownKey& candidate : candidates) {
    const std::size_t distance = EditDistance(key, candidate.name);
    // On equal distance, the first candidate found is kept, unless it sits at the other level and
    // this one at the key's own level.
    const bool better =
        distance < best_distance || (distance == best_distance && best &&
                                     best->in_group != in_group && candidate.in_group == in_group);
    if (better) best = candidate, best_distance = distance;
  }
  return best;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::string UnknownKey(const std::string& key, bool in_group) {
  const std::string ignored =
      "key " + Quoted(key) + (in_group ? " in DroppedEggs" : "") + ": the plugin never reads it";
  const std::string group = Quoted(Keys::kDroppedEggs);
  // A top-level key such as "DroppedEgs.X" whose head is within two edits of the group name is
  // taken as a dotted path, if its tail is near a group key; otherwise the ordinary advice below
  // applies.
  if (const auto dot = key.find('.'); !in_group && dot != std::string::npos) {
    const std::string_view head = std::string_view(key).substr(0, dot);
    if (EditDistance(head, Keys::kDroppedEggs) <= kNearEnough) {
      if (const auto meant = Nearest(std::string_view(key).substr(dot + 1), true, true)) {
        return ignored + " (a key is never a dotted path); write " + Quoted(meant->name) +
               " inside the " + group + " object";
      }
    }
  }
  const std::optional<KnownKey> meant = Nearest(key, in_group, false);
  if (!meant) {
    return ignored + ", so it changes nothing; the keys read " +
           (in_group ? "in " + group : std::string("at the top level")) + " are " +
           KeyList(in_group);
  }
  const std::string name = Quoted(meant->name);
  // EditDistance ignores case, so a key differing only in case has distance 0, and
  // SameIgnoringCase picks the case-sensitive wording for it.
  if (meant->in_group == in_group) {
    return SameIgnoringCase(key, meant->name)
               ? ignored + " (keys are case-sensitive); write " + name
               : ignored + "; did you mean " + name + "?";
  }
  if (meant->in_group) return ignored + " at the top level; write " + name + " inside " + group;
  return ignored + " inside " + group + "; write " + name + " at the top level, outside " + group;
}

// Unlike the suggestion search, this match is exact and case-sensitive.
bool IsKnown(const std::string& key, bool in_group) {
  const auto same = [&key](const char* name) { return key == name; };
  return in_group ? std::any_of(Keys::kInDroppedEggs.begin(), Keys::kInDroppedEggs.end(), same)
                  : std::any_of(Keys::kTopLevel.begin(), Keys::kTopLevel.end(), same);
}

void LintKeys(const json& object, bool in_group, std::vector<std::string>& out) {
  for (const auto& [key, value] : object.items()) {
    if (!IsKnown(key, in_group)) out.push_back(UnknownKey(key, in_group));
  }
}

// ---- IgnoreDinos -------------------------------------------------------------------------------

// Where to find the exact path when no corrected string can be derived from the entry.
constexpr const char* kCopyThePath =
    "copy the exact path from the \"Creatures per class\" table of tarnwick-sim run (or its "
    "page, run --html), with a scenario that spawns the creature";

std::string JoinedFaults(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += (text.empty() ? "" : ", ") + fault;
  return text;
}

void LintIgnoreDinos(const json& document, const std::vector<std::string>& known_classes,
                     std::vector<std::string>& out) {
  const auto list = document.find(Keys::kIgnoreDinos);
  if (list == document.end() || !list->is_array()) return;
  // emplace keeps an existing entry, so each string maps to its first index: for ["A", "B", "A"],
  // A maps to 0 and entry 2 is reported as a copy of entry 0.
  std::map<std::string, std::size_t> first_at;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].is_string()) first_at.emplace((*list)[i].get<std::string>(), i);
  }
  const KnownClasses known(known_classes);
  // Lets two entries that mend to the same path get the suggestion only once, with the later one
  // pointed at the earlier.
  std::map<std::string, std::size_t> offered_for;  // a corrected string, and the entry it mends
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_string()) continue;  // the plugin refuses it: its own checks say so
    const std::string entry = (*list)[i].get<std::string>();
    const std::string where = "IgnoreDinos[" + std::to_string(i) + "] " + Quoted(entry);
    // A repeated entry is reported once as a duplicate and not examined again.
    if (const std::size_t first = first_at.at(entry); first != i) {
      out.push_back(where + ": the same as IgnoreDinos[" + std::to_string(first) +
                    "]; remove one of them");
      continue;
    }
    const IgnoreEntryAdvice advice = ExamineIgnoreEntry(entry, known);
    if (advice.faults.empty()) continue;
    std::string warning = where + ": " + JoinedFaults(advice.faults);
    if (entry.empty()) {
      warning += "; it matches only a creature without a class, never a creature type: remove it";
    } else if (!advice.corrected) {
      warning += std::string("; it never matches: ") + kCopyThePath;
    } else if (const auto same = first_at.find(*advice.corrected); same != first_at.end()) {
      warning += "; it never matches, and IgnoreDinos[" + std::to_string(same->second) +
                 "] already holds the right path: remove this entry";
    } else if (const auto mended = offered_for.find(*advice.corrected);
               mended != offered_for.end()) {
      warning += "; it never matches, and it means the same creature as IgnoreDinos[" +
                 std::to_string(mended->second) + "]: mend that one to " + *advice.corrected +
                 " and remove this entry";
    } else {
      offered_for.emplace(*advice.corrected, i);
      warning += "; it never matches: write " + *advice.corrected;
    }
    out.push_back(warning);
  }
}

// ---- numbers -----------------------------------------------------------------------------------

// A setting read as a whole number but written with a fraction or as true / false.
void LintWholeNumber(const json& object, const char* group, const char* key, std::int32_t fallback,
                     std::vector<std::string>& out) {
  // No warning when the key is absent or the plugin refuses the value.
  const auto it = object.find(key);
  const std::optional<std::int32_t> read = PluginRead(object, group, key, fallback);
  if (it == object.end() || !read) return;
  const std::string said = Where(group, key) + ": " + it->dump() + " is read as " + Text(*read);
  if (it->is_boolean()) {
    out.push_back(said + "; write a whole number");
  } else if (it->is_number_float() && std::trunc(it->get<double>()) != it->get<double>()) {
    out.push_back(said + " (the fraction is dropped); write a whole number");
  }
}

// The value as written, and as read when that differs.
std::string AsWritten(const json& value, double read) {
  // A non-number, such as true, always shows its read value; a number read as 0.5 shows none,
  // while 0.5 read as 0 gives "0.5 (read as 0)".
  const bool differs = !value.is_number() || value.get<double>() != read;
  return value.dump() + (differs ? " (read as " + Text(read) + ")" : "");
}

constexpr std::int32_t kSecondsInDay = 86400;

// A delay of more than a day in days, or in years from a year on: "2.5 days", "31.7 years".
std::string Duration(std::int32_t seconds) {
  // 216000 seconds is 2.5 days, giving "2.5 days"; 1000000000 seconds is 11574.1 days, so it shows
  // as 11574.1 / 365.25 = "31.7 years".
  const double days = seconds / static_cast<double>(kSecondsInDay);
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  if (days < 365.0) {
    text << days << " days";
  } else {
    text << days / 365.25 << " years";
  }
  return text.str();
}

void LintInterval(const json& document, std::vector<std::string>& out) {
  LintWholeNumber(document, nullptr, Keys::kIntervalToKill, Defaults::kIntervalToKill, out);
  const auto it = document.find(Keys::kIntervalToKill);
  const auto read = PluginRead(document, nullptr, Keys::kIntervalToKill, Defaults::kIntervalToKill);
  if (it == document.end() || !read) return;
  // Only a delay strictly above a day warns here, and the effect described depends on how
  // KillEvenIfAdultDino reads.
  if (*read > kSecondsInDay) {
    const auto adults = PluginRead(document, nullptr, Keys::kKillEvenIfAdultDino, false);
    const std::string effect =
        adults && *adults ? "so only a creature still wild that long after it began play is culled"
                          : "when a wild baby has long grown up, so in practice nothing is culled";
    out.push_back(
        std::string(Keys::kIntervalToKill) + ": " + Text(*read) + " seconds is " + Duration(*read) +
        ": each creature's check comes that long after it begins play, " + effect +
        "; write the delay in seconds, e.g. " + Text(Defaults::kIntervalToKill) + " (5 minutes)");
    return;
  }
  // Delays from 1 to 86400 seconds pass; 0 or less warns below.
  if (*read > 0) return;
  out.push_back(
      std::string(Keys::kIntervalToKill) + ": " + AsWritten(*it, *read) +
      " makes every creature's check due at once: each wild baby is culled at the next "
      "timer tick, about a second after it begins play; write the delay in seconds, e.g. " +
      Text(Defaults::kIntervalToKill));
}

void LintGate(const json& document, std::vector<std::string>& out) {
  const auto group_it = document.find(Keys::kDroppedEggs);
  if (group_it == document.end() || !group_it->is_object()) return;
  const json& group = *group_it;
  const char* name = Keys::kDroppedEggs;
  LintWholeNumber(group, name, Keys::kMaxDroppedEggsNearby, Defaults::kMaxDroppedEggsNearby, out);
  const auto range_it = group.find(Keys::kCheckForEggsRange);
  // A boolean radius is reported only when the plugin accepts it.
  if (range_it != group.end() && range_it->is_boolean()) {
    if (const auto read = PluginRead(group, name, Keys::kCheckForEggsRange, 0.0f)) {
      out.push_back(Where(name, Keys::kCheckForEggsRange) + ": " + range_it->dump() +
                    " is read as " + Text(*read) + "; write the radius in game units");
    }
  }

  // The rest applies only when the switch reads as true; a refused switch is treated like false.
  const auto on = PluginRead(group, name, Keys::kLimitDroppedEggCount, false);
  if (!on || !*on) return;
  const std::string switched_on = " although LimitDroppedEggCount is true";
  const auto maximum =
      PluginRead(group, name, Keys::kMaxDroppedEggsNearby, Defaults::kMaxDroppedEggsNearby);
  const auto range =
      PluginRead(group, name, Keys::kCheckForEggsRange, Defaults::kCheckForEggsRange);
  const auto max_it = group.find(Keys::kMaxDroppedEggsNearby);
  const std::string max_where = Where(name, Keys::kMaxDroppedEggsNearby);
  const std::string range_where = Where(name, Keys::kCheckForEggsRange);
  // The default comparison comes first, so a maximum equal to the default gets the gate-off
  // message even where it is also 0 or less.
  if (max_it == group.end()) {
    out.push_back(max_where + ": missing, so the gate stays off" + switched_on +
                  "; add it with the number of eggs in range at which a mating is refused");
  } else if (maximum && *maximum == Defaults::kMaxDroppedEggsNearby) {
    out.push_back(max_where + ": " + AsWritten(*max_it, *maximum) + " keeps the gate off" +
                  switched_on + "; write the number of eggs in range at which a mating is refused");
  } else if (maximum && *maximum <= 0) {
    out.push_back(max_where + ": " + AsWritten(*max_it, *maximum) +
                  " refuses every mating of an egg-layer with anything at all within " +
                  Keys::kCheckForEggsRange +
                  ", eggs or not; write the number of eggs at which to refuse, 1 or more");
  }
  if (range_it == group.end()) {
    out.push_back(range_where + ": missing, so the gate stays off" + switched_on +
                  "; add the search radius in game units");
  } else if (range && !(*range > 0.0f)) {
    out.push_back(range_where + ": " + AsWritten(*range_it, *range) + " keeps the gate off" +
                  switched_on + "; write the search radius in game units, more than 0");
  }
}

}  // namespace

// Runs the plugin's BlueprintPathText on the UTF-16 form of the path and returns the result as
// UTF-8.
std::string BlueprintPathFor(std::string_view class_path) {
  return tarnwick::platform::Utf16ToUtf8(tarnwick::BlueprintPathText(Utf8ToUtf16(class_path)));
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: Levenshtein plus swaps of neighbours, over three rows.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  // Row 0 is the cost of building each prefix of b from nothing, j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // An adjacent swap costs one edit, so "Intreval" and "Interval" are 1 apart instead of 2.
      if (i > 1 && j > 1 && LowerAscii(a[i - 1]) == LowerAscii(b[j - 2]) &&
          LowerAscii(a[i - 2]) == LowerAscii(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // The rows rotate without reallocating: before holds row i-2, previous row i-1. After the
    // loop, previous is the last row; for an empty a it stays row 0, giving b.size().
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<std::string> LintConfig(const json& document) {
  // Takes the class list from DefaultPopulateClasses() as the known classes for the IgnoreDinos
  // pass.
  return LintConfig(document, DefaultPopulateClasses());
}

std::vector<std::string> LintConfig(const json& document,
                                    const std::vector<std::string>& known_classes) {
  std::vector<std::string> warnings;
  if (!document.is_object()) return warnings;
  LintKeys(document, false, warnings);
  const auto group = document.find(Keys::kDroppedEggs);
  // The group's keys are linted only when DroppedEggs is an object.
  if (group != document.end() && group->is_object()) LintKeys(*group, true, warnings);
  LintIgnoreDinos(document, known_classes, warnings);
  LintInterval(document, warnings);
  LintGate(document, warnings);
  return warnings;
}

}  // namespace sim::server
