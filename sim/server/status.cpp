/*
 * Formats what serve reports about the running server. CountCulls adds each destroy or suicide
 * action to a running total, and also to a per-class count when WorldLife still knows the
 * creature's class. StatusLine turns the counters into one line separated by pipes. PrintStatus
 * prints that line, then the creatures of each class with the blueprint path and whether
 * IgnoreDinos in force lists it, then each setting as the plugin's typed read gives it. A setting
 * or group that cannot be read is shown with its error, and the report carries on.
 */
#include "sim/server/status.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sim/check/config_lint.h"
#include "src/core/config.h"
#include "src/core/settings.h"

namespace sim::server {

namespace {

using nlohmann::json;
namespace settings = tarnwick::settings;

std::string ValueText(bool value) { return value ? "true" : "false"; }
std::string ValueText(std::int32_t value) { return std::to_string(value); }
// As the stream operators show it: 6 significant digits.
std::string ValueText(float value) { return fmt::format("{:g}", value); }
// A list shows only its size: 1 gives "1 entry", 0 gives "0 entries". PrintIgnoreEntries lists the
// entries themselves.
std::string ValueText(const std::vector<std::string>& list) {
  return std::to_string(list.size()) + (list.size() == 1 ? " entry" : " entries");
}

// The unit of a setting that has one, after its value: the egg search's radius is in the game's
// units, centimetres ("1500" reads as 15 m, not 1500 m).
template <class T, class Value>
std::string UnitText(const tarnwick::Setting<T>& setting, const Value& value) {
  // Only float settings are tested at compile time, and of those only the egg search range,
  // matched by key.
  if constexpr (std::is_same_v<T, float>) {
    if (setting.key == std::string_view(settings::kCheckForEggsRange.key)) {
      // For example, 1500 gives " game units (15 m; 1 unit = 1 cm)".
      return fmt::format(" game units ({:g} m; 1 unit = 1 cm)", value / 100.0f);
    }
  }
  return "";
}

// `setting` of `document` as the plugin's typed read gives it, marked when the default applies,
// or why the read fails.
template <class T>
std::string SettingText(const json& document, const tarnwick::Setting<T>& setting) {
  // ReadSettingIn may throw. The exception is caught so one bad value fills its own line rather
  // than ending the whole status report.
  try {
    const tarnwick::SettingValue<T> value = tarnwick::ReadSettingIn(document, setting);
    // For example, an integer setting left out of the file reads as its fallback and shows "300
    // (default)".
    return ValueText(value) + UnitText(setting, value) +
           (check::Written(document, setting) ? "" : " (default)");
  } catch (const std::exception& error) {
    return std::string("cannot be read (") + error.what() + ")";
  }
}

// The class's own name: the last part of its path ("Dodo_Character_BP_C").
std::string ShownClassName(const std::string& class_path) {
  if (class_path.empty()) return "(no class)";
  // The name is cut after the last '.' or '/', so "A/B.B_C" shows as "B_C". A path with neither
  // character is shown whole.
  const auto dot = class_path.find_last_of("./");
  return dot == std::string::npos ? class_path : class_path.substr(dot + 1);
}

// The total is destroyed plus killed: 3 and 2 give "culled 5 (destroy 3, kill 2)".
void PrintCullCounts(std::ostream& out, const Culls& culls) {
  out << "culled " << culls.destroyed + culls.killed << " (destroy " << culls.destroyed << ", kill "
      << culls.killed << ")";
}

// census is taken by value so it can be sorted without changing the caller's vector.
void PrintClassCensus(std::ostream& out, std::vector<ClassCensus> census, const CullCounts& culls,
                      const std::optional<ConfigInForce>& config) {
  // ignored stays empty when there is no config or the read fails, and then no class is marked as
  // listed.
  std::optional<std::vector<std::string>> ignored;
  if (config) {
    try {
      ignored = tarnwick::ReadSettingIn(config->document, settings::kIgnoreDinos);
    } catch (const std::exception&) {
      // Shown with the settings below.
    }
  }
  // Sorting by path keeps the order the same from call to call. The empty path sorts first.
  std::sort(census.begin(), census.end(),
            [](const ClassCensus& a, const ClassCensus& b) { return a.class_path < b.class_path; });
  out << "Creatures by class (an IgnoreDinos entry spares a class only if it holds the path under "
         "it exactly):\n";
  // The totals line adds up the census, but its culls come from culls.total. That total also
  // counts culls of creatures whose class life no longer knew, so it can exceed the sum of the
  // per-class culls.
  ClassCensus all;
  for (const ClassCensus& c : census) {
    const auto found = culls.by_class.find(c.class_path);
    // A class with no culls yet has no map entry and shows zeros.
    const Culls culled = found == culls.by_class.end() ? Culls() : found->second;
    out << "  " << ShownClassName(c.class_path) << ": " << c.creatures << " in the world, "
        << c.alive << " alive, " << c.babies << " babies (" << c.wild_babies << " wild); ";
    PrintCullCounts(out, culled);
    out << "\n    ";
    if (c.class_path.empty()) {
      out << "(no class: the plugin builds an empty path)\n";
    } else {
      // The class counts as listed only when an entry equals this path exactly; differences in
      // case or spacing do not match.
      const std::string blueprint = check::BlueprintPathFor(c.class_path);
      const bool listed =
          ignored && std::find(ignored->begin(), ignored->end(), blueprint) != ignored->end();
      out << blueprint << (listed ? "  (listed in IgnoreDinos: spared)" : "") << "\n";
    }
    all.creatures += c.creatures;
    all.alive += c.alive;
    all.babies += c.babies;
    all.wild_babies += c.wild_babies;
  }
  out << "  all classes: " << all.creatures << " in the world, " << all.alive << " alive, "
      << all.babies << " babies (" << all.wild_babies << " wild); ";
  PrintCullCounts(out, culls.total);
  out << "\n";
}

// Each IgnoreDinos entry as it would be written in the file (non-ASCII and control characters
// escaped, so a curly quote or a hidden character shows), and the class it spares, if any class
// in the world has that path.
void PrintIgnoreEntries(std::ostream& out, const json& document,
                        const std::vector<ClassCensus>& census) {
  std::vector<std::string> entries;
  // On a read failure the function returns silently, because the IgnoreDinos line printed just
  // before already shows the error.
  try {
    entries = tarnwick::ReadSettingIn(document, settings::kIgnoreDinos);
  } catch (const std::exception&) {
    return;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The first class whose blueprint path equals the entry is the one it spares. Empty class
    // paths are skipped because they have no blueprint path.
    const auto spared = std::find_if(census.begin(), census.end(), [&](const ClassCensus& c) {
      return !c.class_path.empty() && check::BlueprintPathFor(c.class_path) == entries[i];
    });
    out << "    [" << i << "] " << json(entries[i]).dump(-1, ' ', /*ensure_ascii=*/true)
        << (spared == census.end() ? "  (no class in the world has this path)"
                                   : "  (spares " + ShownClassName(spared->class_path) + ")")
        << "\n";
  }
}

void PrintConfigInForce(std::ostream& out, const std::optional<ConfigInForce>& config,
                        const std::vector<ClassCensus>& census, std::size_t checks_running) {
  if (!config) {
    out << "Config in force: none (the plugin is not loaded)\n";
    return;
  }
  const json& document = config->document;
  // since says when and how the file was read; the verdict line summarises its check.
  out << "Config in force (" << config->since << "; " << check::VerdictLine(config->check)
      << "):\n";
  // For example, 1 gives "1 time" and 3 gives "3 times".
  if (checks_running > 0) {
    out << "  (what the plugin read " << checks_running
        << (checks_running == 1 ? " time" : " times")
        << " since is still being checked: it may hold a later config than this)\n";
  }
  // Records the groups seen so far, so a group that cannot be read reports its error only once.
  std::vector<std::string_view> groups;  // shown so far
  tarnwick::ForEachSetting([&](const auto& setting) {
    if (setting.group) {
      const bool first = std::find(groups.begin(), groups.end(), setting.group) == groups.end();
      if (first) groups.push_back(setting.group);
      // When the group cannot be read, every setting in it is skipped. Only the group's first
      // setting prints the error.
      try {
        (void)tarnwick::GroupIn(document, setting.group);
      } catch (const std::exception& error) {
        if (first) out << "  " << setting.group << ": cannot be read (" << error.what() << ")\n";
        return;
      }
    }
    out << "  " << tarnwick::SettingName(setting.group, setting.key) << ": "
        << SettingText(document, setting) << "\n";
    // The key comparison is compiled only for string-list settings, and only IgnoreDinos gets its
    // entries listed below it.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(setting.fallback)>,
                                 tarnwick::StringList>) {
      if (setting.key == std::string_view(settings::kIgnoreDinos.key)) {
        PrintIgnoreEntries(out, document, census);
      }
    }
  });
}

}  // namespace

void CountCulls(const std::vector<::sim::GameAction>& actions, const WorldLife& life,
                CullCounts& counts) {
  for (const ::sim::GameAction& action : actions) {
    const bool destroyed = action.kind == ::sim::GameAction::kDestroy;
    // Only destroy and suicide actions count; every other kind is skipped.
    if (!destroyed && action.kind != ::sim::GameAction::kSuicide) continue;
    ++(destroyed ? counts.total.destroyed : counts.total.killed);
    // The total always counts the cull, but the class count needs ClassOf to know the subject. The
    // map creates a class's entry at its first cull.
    if (const std::string* class_path = life.ClassOf(action.subject)) {
      Culls& of_class = counts.by_class[*class_path];
      ++(destroyed ? of_class.destroyed : of_class.killed);
    }
  }
}

std::string StatusLine(std::int64_t uptime_seconds, const LifeCounts& life, const CullCounts& culls,
                       const RconCounts& rcon, std::size_t game_objects) {
  // The counts are joined in a fixed order: uptime, life counts, culls, matings, births and
  // deaths, RCON, game objects.
  return "status: up " + std::to_string(uptime_seconds) + " s | " + std::to_string(life.creatures) +
         " creatures, " + std::to_string(life.babies) + " babies, " + std::to_string(life.eggs) +
         " eggs on the ground | culled " +
         std::to_string(culls.total.destroyed + culls.total.killed) + " (destroy " +
         std::to_string(culls.total.destroyed) + ", kill " + std::to_string(culls.total.killed) +
         ") | matings " + std::to_string(life.matings_proceeded) + " proceeded, " +
         std::to_string(life.matings_refused) + " refused | born " + std::to_string(life.born) +
         ", died " + std::to_string(life.died) + " | rcon commands " +
         std::to_string(rcon.commands) + ", connections " + std::to_string(rcon.connections) +
         " | game objects " + std::to_string(game_objects);
}

// The order is the status line, then the census, then the config.
void PrintStatus(std::ostream& out, const std::string& status_line,
                 const std::vector<ClassCensus>& census, const CullCounts& culls,
                 const std::optional<ConfigInForce>& config, std::size_t checks_running) {
  out << status_line << "\n";
  PrintClassCensus(out, census, culls, config);
  PrintConfigInForce(out, config, census, checks_running);
}

}  // namespace sim::server
