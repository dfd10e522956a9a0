#include "sim/check/config_lint.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "sim/check/ignore_dinos_lint.h"
#include "sim/text/widen.h"
#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/culling/blueprint_path.h"
#include "src/host/utf16.h"

namespace sim::check {

namespace {

using nlohmann::json;
using tarnwick::Setting;
using tarnwick::SettingName;
namespace settings = tarnwick::settings;

// Misspellings further from every key than this are not guessed at.
constexpr std::size_t kNearEnough = 2;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A number as the stream operators would show it (6 significant digits).
template <class T>
std::string Text(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return fmt::format("{:g}", value);
  } else {
    return fmt::format("{}", value);
  }
}

// The plugin's own typed read of `setting` in `document`, or nothing when the plugin would refuse
// the value (its own checks report that).
template <class T>
std::optional<tarnwick::SettingValue<T>> PluginRead(const json& document,
                                                    const Setting<T>& setting) {
  try {
    return tarnwick::ReadSettingIn(document, setting);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---- unknown keys ------------------------------------------------------------------------------

bool SameName(const char* a, const char* b) {
  return a == b || (a && b && std::string_view(a) == b);
}

// A key the plugin reads, and the group it is read in (null: the top level).
struct KnownKey {
  const char* name;
  const char* group;
};

// The keys read in `group` (null: the top level, where a group's own name is a key, in the place
// of its first setting), in the order of src/core/settings.h.
std::vector<KnownKey> KeysIn(const char* group) {
  std::vector<KnownKey> keys;
  tarnwick::ForEachSetting([&keys, group](const auto& setting) {
    const char* name = group ? (SameName(setting.group, group) ? setting.key : nullptr)
                             : (setting.group ? setting.group : setting.key);
    const auto same = [name](const KnownKey& key) { return SameName(key.name, name); };
    if (name && std::none_of(keys.begin(), keys.end(), same)) keys.push_back({name, group});
  });
  return keys;
}

// The names of the groups, in the order of src/core/settings.h.
std::vector<const char*> Groups() {
  std::vector<const char*> groups;
  tarnwick::ForEachSetting([&groups](const auto& setting) {
    const auto same = [&setting](const char* group) { return SameName(group, setting.group); };
    if (setting.group && std::none_of(groups.begin(), groups.end(), same)) {
      groups.push_back(setting.group);
    }
  });
  return groups;
}

std::string KeyList(const char* group) {
  std::vector<std::string_view> names;
  for (const KnownKey& key : KeysIn(group)) names.emplace_back(key.name);
  return fmt::format("{}", fmt::join(names, ", "));
}

// The known key nearest to `key`, if one is near enough; a key of the same level as `group` wins a
// tie. With `only` the keys of `group` alone are candidates, else those of every group and the top
// level.
std::optional<KnownKey> Nearest(std::string_view key, const char* group, bool only) {
  std::vector<KnownKey> candidates;
  if (only) {
    candidates = KeysIn(group);
  } else {
    for (const char* name : Groups()) {
      const std::vector<KnownKey> in_group = KeysIn(name);
      candidates.insert(candidates.end(), in_group.begin(), in_group.end());
    }
    const std::vector<KnownKey> top = KeysIn(nullptr);
    candidates.insert(candidates.end(), top.begin(), top.end());
  }
  std::optional<KnownKey> best;
  std::size_t best_distance = kNearEnough + 1;
  for (const KnownKey& candidate : candidates) {
    const std::size_t distance = EditDistance(key, candidate.name);
    const bool better = distance < best_distance ||
                        (distance == best_distance && best && !SameName(best->group, group) &&
                         SameName(candidate.group, group));
    if (better) best = candidate, best_distance = distance;
  }
  return best;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// A key of the top level written as a dotted path into a group ("DroppedEggs.CheckForEggsRange"):
// the group and the key meant in it.
std::optional<KnownKey> DottedKey(std::string_view key) {
  const auto dot = key.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  for (const char* group : Groups()) {
    if (EditDistance(key.substr(0, dot), group) > kNearEnough) continue;
    if (const auto meant = Nearest(key.substr(dot + 1), group, true)) return meant;
  }
  return std::nullopt;
}

std::string UnknownKey(const std::string& key, const char* group) {
  const std::string ignored = "key " + Quoted(key) + (group ? " in " + std::string(group) : "") +
                              ": the plugin never reads it";
  if (!group) {
    if (const auto meant = DottedKey(key)) {
      return ignored + " (a key is never a dotted path); write " + Quoted(meant->name) +
             " inside the " + Quoted(meant->group) + " object";
    }
  }
  const std::optional<KnownKey> meant = Nearest(key, group, false);
  if (!meant) {
    return ignored + ", so it changes nothing; the keys read " +
           (group ? "in " + Quoted(group) : std::string("at the top level")) + " are " +
           KeyList(group);
  }
  const std::string name = Quoted(meant->name);
  if (SameName(meant->group, group)) {
    return SameIgnoringCase(key, meant->name)
               ? ignored + " (keys are case-sensitive); write " + name
               : ignored + "; did you mean " + name + "?";
  }
  if (meant->group) {
    return ignored + (group ? "" : " at the top level") + "; write " + name + " inside " +
           Quoted(meant->group);
  }
  return ignored + " inside " + Quoted(group) + "; write " + name + " at the top level, outside " +
         Quoted(group);
}

void LintKeys(const json& object, const char* group, Findings& out) {
  const std::vector<KnownKey> known = KeysIn(group);
  for (const auto& [key, value] : object.items()) {
    const auto same = [&key = key](const KnownKey& k) { return key == k.name; };
    if (std::none_of(known.begin(), known.end(), same)) {
      out.AddMade([&key = key, group] { return UnknownKey(key, group); });
    }
  }
}

// ---- IgnoreDinos -------------------------------------------------------------------------------

// Where to find the exact path when no entry can be offered.
std::string FindThePath(const IgnoreEntryAdvice& advice) {
  if (!advice.choices.empty()) {
    return "it may mean any of " + fmt::format("{}", fmt::join(advice.choices, ", ")) +
           ": tarnwick-sim classes with a word of the name prints each one's exact entry";
  }
  return "find the creature's exact entry with tarnwick-sim classes and a word of its name (a "
         "mod's: the \"Creatures per class\" table of tarnwick-sim run, with a scenario that "
         "spawns it, or serve's status)";
}

std::string JoinedFaults(const std::vector<std::string>& faults) {
  return fmt::format("{}", fmt::join(faults, ", "));
}

// What to write for an entry that never matches: the entries offered, each once in the whole list.
std::string WhatToWrite(const IgnoreEntryAdvice& advice, std::size_t i,
                        const std::unordered_map<std::string_view, std::size_t>& first_at,
                        std::map<std::string, std::size_t>& offered_for, ConfigLint& lint) {
  const auto at = [](std::size_t n) {
    return std::string(settings::kIgnoreDinos.key) + "[" + std::to_string(n) + "]";
  };
  std::vector<std::string> to_write;
  std::vector<std::string> elsewhere;
  for (const std::string& offered : advice.offered) {
    if (const auto same = first_at.find(offered); same != first_at.end()) {
      elsewhere.push_back(at(same->second) + " already holds " + offered);
    } else if (const auto mended = offered_for.find(offered); mended != offered_for.end()) {
      elsewhere.push_back("the same creature as " + at(mended->second) + ", offered " + offered +
                          " there");
    } else {
      offered_for.emplace(offered, i);
      to_write.push_back(offered);
      if (!lint.warnings.full()) lint.offered.push_back(offered);  // a warning shown
    }
  }
  std::string text = "; it never matches";
  if (!elsewhere.empty()) text += ", and it means " + fmt::format("{}", fmt::join(elsewhere, "; "));
  if (to_write.empty()) return text + ": remove this entry";
  if (to_write.size() == 1) return text + ": write " + to_write.front();
  return text + ": write these " + std::to_string(to_write.size()) +
         " entries in its place: " + fmt::format("{}", fmt::join(to_write, " and "));
}

void LintIgnoreDinos(const json& document, const std::vector<std::string>& known_classes,
                     const catalog::Catalog& catalog, ConfigLint& lint) {
  const json* list = Written(document, settings::kIgnoreDinos);
  if (!list || !list->is_array()) return;
  const auto at = [](std::size_t i) {
    return std::string(settings::kIgnoreDinos.key) + "[" + std::to_string(i) + "]";
  };
  // The entries in place, not copied: a list of millions costs its index, not a second list.
  std::unordered_map<std::string_view, std::size_t> first_at;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (const auto* entry = (*list)[i].get_ptr<const std::string*>()) first_at.emplace(*entry, i);
  }
  const KnownClasses known(known_classes);
  std::map<std::string, std::size_t> offered_for;  // an offered string, and the entry it mends
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_string()) continue;  // the plugin refuses it: its own checks say so
    const std::string& entry = (*list)[i].get_ref<const std::string&>();
    const std::string where = at(i) + " " + Quoted(entry);
    if (const std::size_t first = first_at.at(entry); first != i) {
      lint.warnings.Add(where + ": the same as " + at(first) + "; remove one of them");
      continue;
    }
    const IgnoreEntryAdvice advice = ExamineIgnoreEntry(entry, known, catalog);
    if (advice.unverified_mod) {
      lint.notes.Add(where +
                     ": a mod's path (under /Game/Mods/), which the catalog of the game's "
                     "creatures cannot confirm; whether it spares the creature shows in "
                     "tarnwick-sim run with a scenario that spawns it, or in serve's status");
    }
    if (advice.faults.empty()) continue;
    std::string warning = where + ": " + JoinedFaults(advice.faults);
    if (entry.empty()) {
      warning += "; it matches only a creature without a class, never a creature type: remove it";
    } else if (advice.offered.empty()) {
      warning += "; it never matches: " + FindThePath(advice);
    } else {
      warning += WhatToWrite(advice, i, first_at, offered_for, lint);
    }
    lint.warnings.Add(std::move(warning));
  }
}

// ---- numbers -----------------------------------------------------------------------------------

// The unit of CheckForEggsRange, as every message names it.
constexpr const char* kGameUnits = "game units (1 unit = 1 cm)";
// A radius under this many game units (1 m) is almost surely meant in metres.
constexpr float kShortestRange = 100.0f;
constexpr std::int32_t kSecondsInMinute = 60;

// A setting read as a whole number but written with a fraction or as true / false.
void LintWholeNumber(const json& document, const Setting<std::int32_t>& setting, Findings& out) {
  const json* it = Written(document, setting);
  const std::optional<std::int32_t> read = PluginRead(document, setting);
  if (!it || !read) return;
  const std::string said =
      SettingName(setting.group, setting.key) + ": " + it->dump() + " is read as " + Text(*read);
  if (it->is_boolean()) {
    out.Add(said + "; write a whole number");
  } else if (it->is_number_float() && std::trunc(it->get<double>()) != it->get<double>()) {
    out.Add(said + " (the fraction is dropped); write a whole number");
  }
}

// The value as written, and as read when that differs.
std::string AsWritten(const json& value, double read) {
  const bool differs = !value.is_number() || value.get<double>() != read;
  return value.dump() + (differs ? " (read as " + Text(read) + ")" : "");
}

constexpr std::int32_t kSecondsInDay = 86400;

// A delay of more than a day in days, or in years from a year on: "2.5 days", "31.7 years".
std::string Duration(std::int32_t seconds) {
  const double days = seconds / static_cast<double>(kSecondsInDay);
  if (days < 365.0) return fmt::format("{:.1f} days", days);
  return fmt::format("{:.1f} years", days / 365.25);
}

std::string Seconds(std::int32_t seconds) {
  return Text(seconds) + (seconds == 1 ? " second" : " seconds");
}

void LintInterval(const json& document, Findings& out, Findings& notes) {
  const Setting<std::int32_t>& interval = settings::kIntervalToKill;
  LintWholeNumber(document, interval, out);
  const json* it = Written(document, interval);
  const auto read = PluginRead(document, interval);
  if (!it || !read) return;
  const std::string name = SettingName(interval.group, interval.key);
  const auto adults = PluginRead(document, settings::kKillEvenIfAdultDino);
  const bool any_age = adults && *adults;
  if (*read > kSecondsInDay) {
    const std::string effect =
        any_age ? "so only a creature still wild that long after it began play is culled"
                : "when a wild baby has long grown up, so in practice nothing is culled";
    out.Add(name + ": " + Text(*read) + " seconds is " + Duration(*read) +
            ": each creature's check comes that long after it begins play, " + effect +
            "; write the delay in seconds, e.g. " + Text(interval.fallback) + " (5 minutes)");
    return;
  }
  if (*read >= kSecondsInMinute) return;
  if (*read > 0) {
    if (it->is_boolean()) return;  // warned about already: a boolean is no delay
    // Likely meant in minutes, but a short delay is a choice an admin may make: a note, not a
    // warning, saying what it does.
    const std::string culled =
        any_age ? "each wild creature, adults too (KillEvenIfAdultDino is true), is culled " +
                      Seconds(*read) + " after it begins play, before anyone can tame it"
                : "each wild baby is culled " + Seconds(*read) + " after it begins play";
    notes.Add(name + ": " + Text(*read) + " is in seconds, not minutes: " + culled + "; for " +
              Text(*read) + (*read == 1 ? " minute" : " minutes") + " write " +
              Text(*read * kSecondsInMinute));
    return;
  }
  out.Add(name + ": " + AsWritten(*it, *read) +
          " makes every creature's check due at once: each wild baby is culled at the next "
          "timer tick, about a second after it begins play; write the delay in seconds, e.g. " +
          Text(interval.fallback));
}

// A radius in game units as metres: "15 m", "0.15 m".
std::string Metres(float units) { return fmt::format("{:g} m", units / 100.0); }

// The search radius in its unit: a note of what it covers, or a warning when it is so short that
// it was surely meant in metres.
void LintRange(const json& document, Findings& out, Findings& notes) {
  const Setting<float>& radius = settings::kCheckForEggsRange;
  const json* it = Written(document, radius);
  const auto range = PluginRead(document, radius);
  if (!it || !range || !(*range > 0.0f)) return;
  const std::string name = SettingName(radius.group, radius.key);
  if (*range < kShortestRange) {
    out.Add(name + ": " + Text(*range) + " " + kGameUnits + " is a radius of " + Metres(*range) +
            " around the mating creature's centre, where almost no egg ever lies, so the gate "
            "refuses almost no mating; for " +
            Text(*range) + " m write " + Text(*range * 100.0f));
  } else {
    notes.Add(name + ": " + Text(*range) + " is in " + kGameUnits +
              ": the gate counts the eggs within " + Metres(*range) + " of the mating creature");
  }
}

void LintGate(const json& document, Findings& out) {
  const Setting<bool>& limit = settings::kLimitDroppedEggCount;
  const Setting<std::int32_t>& most = settings::kMaxDroppedEggsNearby;
  const Setting<float>& radius = settings::kCheckForEggsRange;
  LintWholeNumber(document, most, out);
  const json* range_it = Written(document, radius);
  const std::string range_where = SettingName(radius.group, radius.key);
  if (range_it && range_it->is_boolean()) {
    if (const auto read = PluginRead(document, radius)) {
      out.Add(range_where + ": " + range_it->dump() + " is read as " + Text(*read) +
              "; write the radius in " + kGameUnits);
    }
  }

  const auto on = PluginRead(document, limit);
  if (!on || !*on) return;
  const std::string switched_on = std::string(" although ") + limit.key + " is true";
  const auto maximum = PluginRead(document, most);
  const auto range = PluginRead(document, radius);
  const json* max_it = Written(document, most);
  const std::string max_where = SettingName(most.group, most.key);
  if (!max_it) {
    out.Add(max_where + ": missing, so the gate stays off" + switched_on +
            "; add it with the number of eggs in range at which a mating is refused");
  } else if (maximum && *maximum == most.fallback) {
    out.Add(max_where + ": " + AsWritten(*max_it, *maximum) + " keeps the gate off" + switched_on +
            "; write the number of eggs in range at which a mating is refused");
  } else if (maximum && *maximum <= 0) {
    out.Add(max_where + ": " + AsWritten(*max_it, *maximum) +
            " refuses every mating of an egg-layer with anything at all within " + radius.key +
            ", eggs or not; write the number of eggs at which to refuse, 1 or more");
  }
  if (!range_it) {
    out.Add(range_where + ": missing, so the gate stays off" + switched_on +
            "; add the search radius in " + kGameUnits + ", e.g. 1500 for 15 m");
  } else if (range && !(*range > 0.0f)) {
    out.Add(range_where + ": " + AsWritten(*range_it, *range) + " keeps the gate off" +
            switched_on + "; write the search radius in " + kGameUnits +
            ", more than 0, e.g. 1500 for 15 m");
  }
}

}  // namespace

std::string BlueprintPathFor(std::string_view class_path) {
  return tarnwick::platform::Utf16ToUtf8(
      tarnwick::BlueprintPathText(text::Utf8ToUtf16(class_path)));
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment: Levenshtein plus swaps of neighbours, over three rows.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && LowerAscii(a[i - 1]) == LowerAscii(b[j - 2]) &&
          LowerAscii(a[i - 2]) == LowerAscii(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

ConfigLint LintConfig(const json& document, const std::vector<std::string>& known_classes,
                      const catalog::Catalog& catalog) {
  ConfigLint lint;
  LintConfig(document, known_classes, lint, catalog);
  return lint;
}

void LintConfig(const json& document, const std::vector<std::string>& known_classes,
                ConfigLint& lint, const catalog::Catalog& catalog) {
  if (!document.is_object()) return;
  Findings& warnings = lint.warnings;
  LintKeys(document, nullptr, warnings);
  for (const char* name : Groups()) {
    const auto group = document.find(name);
    if (group != document.end() && group->is_object()) LintKeys(*group, name, warnings);
  }
  LintIgnoreDinos(document, known_classes, catalog, lint);
  LintInterval(document, warnings, lint.notes);
  LintGate(document, warnings);
  LintRange(document, warnings, lint.notes);
}

}  // namespace sim::check
