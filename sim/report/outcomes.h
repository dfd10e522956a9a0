// Why the report says what it does of each creature the plugin did not cull and of each mating.
// What the plugin decided is what happened: a creature culled or not, a mating that reached the
// game or not. The reason beside it is only what the simulator can show: the creature as its check
// found it, the world at the mating, and the config in force then, read with the plugin's own
// reader and typed reads. It never repeats the plugin's rules to predict a decision: where what
// happened and those facts do not fit together, the reason says so and points to the plugin's log.
#ifndef TARNWICK_SIM_REPORT_OUTCOMES_H_
#define TARNWICK_SIM_REPORT_OUTCOMES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "sim/report/report.h"

namespace sim::report {

// The index in Report::configs of the config the plugin holds once `configs_seen` records were
// made: the file it loaded with, then each one a "tw.reload" took (a reload it refused keeps the
// one before). None when the plugin did not load.
std::optional<std::size_t> IndexOfConfigInForce(const Report& report, std::size_t configs_seen);

// Where config record `index` stands with the plugin, for people: "the plugin loaded with it",
// "in force from here" (a reload took it), "refused: the config in force before stays (of 311 s)",
// "in force only once a tw.reload takes it"; "" when the plugin did not load.
std::string ConfigStanding(const Report& report, std::size_t index);

// A setting read from a config, by the plugin's typed read: its value, or why it cannot be read
// (the plugin's words).
template <class T>
struct SettingRead {
  std::optional<T> value;
  std::string error;
};

// The settings the plugin holds while a config is in force, read from the text of its record.
struct HeldSettings {
  SettingRead<bool> kill_adults;
  SettingRead<std::unordered_set<std::string>> ignore_dinos;
  SettingRead<bool> limit_eggs;
  SettingRead<std::int32_t> max_eggs;
  SettingRead<float> eggs_range;
};
HeldSettings ReadHeldSettings(const ConfigRecord& config);

// The mating gate's range in force once `configs_seen` config records were made; none when the
// plugin holds no config or the range cannot be read.
std::optional<float> EggRangeInForce(const Report& report, std::size_t configs_seen);

enum class CullOutcome {
  kCulledDestroyed,
  kCulledKilled,
  kSparedByIgnoreDinos,  // its check found it wild, and an IgnoreDinos entry in force is its path
  kNotATarget,   // its check found it tamed, or an adult while KillEvenIfAdultDino was false
  kGone,         // dead at its check, or gone before any check found it
  kNotChecked,   // alive at the end, and no check found it
  kUnexplained,  // its check found none of the above, yet it was not culled
};
// "culled_destroyed", "spared_by_ignore_dinos", "not_a_target", "gone", "not_checked",
// "unexplained": the JSON report's names.
const char* CullOutcomeKey(CullOutcome outcome);

struct MatingReason {
  // "plugin_not_loaded", "no_creature", "no_egg_class", "gate_off", "config_unreadable",
  // "no_location", "eggs_counted", "unexplained": the JSON report's names.
  const char* key;
  std::string text;  // what the world showed, in an admin's words
};

// The outcomes of one report, worked out once: its configs in force are read a time each.
class Outcomes {
 public:
  explicit Outcomes(const Report& report);

  CullOutcome Of(const CreatureRecord& creature) const;
  // Why the creature was not culled, for people ("spared by IgnoreDinos at its check at 300 s");
  // "" for a culled one.
  std::string Why(const CreatureRecord& creature) const;
  MatingReason ReasonOf(const MatingRecord& mating) const;

 private:
  // The settings in force at a check or a mating; null when the plugin held none.
  const HeldSettings* HeldAt(std::uint32_t configs_seen) const;
  bool Ignored(const CreatureRecord& creature, const HeldSettings& held) const;

  const Report& report_;
  std::vector<std::optional<std::size_t>> in_force_;  // by configs_seen
  // By index in Report::configs, read when first asked for.
  mutable std::vector<std::optional<HeldSettings>> held_;
};

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_OUTCOMES_H_
