/*
 * Works out, for the report, why each creature the plugin did not cull stayed and what the world
 * showed at each mating. The config in force is found by counting the config records seen and
 * keeping the last accepted tw.reload after the first file. Its five settings are read with the
 * plugin's own parser and typed reads, once per record and only on first use, through
 * Outcomes::HeldAt. Of and ReasonOf first take what happened (the creature's fate, whether the
 * mating proceeded) and only then look for facts; where the facts do not fit, the result is
 * unexplained.
 */
#include "sim/report/outcomes.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <sstream>

#include "sim/game/facts.h"
#include "sim/text/number_text.h"
#include "src/core/config.h"
#include "src/core/config_rules.h"
#include "src/core/settings.h"

namespace sim::report {

namespace {

namespace settings = tarnwick::settings;

// `setting` read from `document` by the plugin's typed read, or what that read throws.
template <class T, class Value = tarnwick::SettingValue<T>>
SettingRead<Value> ReadOne(const nlohmann::json& document, const tarnwick::Setting<T>& setting) {
  // A read that throws is kept as its message with no value, so one bad setting leaves the others
  // readable and the plugin's words reach the report.
  try {
    return {tarnwick::ReadSettingIn(document, setting), {}};
  } catch (const std::exception& error) {
    return {std::nullopt, error.what()};
  }
}

// "1,000" or "12.5": a number of the config as an admin wrote it.
std::string SettingNumber(double value) {
  // Whole numbers below 1e15 in size fit an int64 exactly and get thousands separators, so 1000.0
  // gives "1,000". Anything else, 12.5 or NaN, goes through {:g}, which keeps six significant
  // digits.
  if (std::floor(value) == value && std::fabs(value) < 1e15) {
    return text::WithThousands(static_cast<std::int64_t>(value));
  }
  return fmt::format("{:g}", value);
}

// A hundred game units make a metre here, so a range of 500 reads "500 game units (5 m)". The verb
// follows the count: 0 and 1 egg take "lies", 2 or more take "lie".
std::string EggsWithin(std::size_t eggs, float range, const std::string& creature,
                       std::int32_t maximum) {
  const std::string counted = eggs == 0 ? "no dropped egg" : CountText(eggs, "dropped egg");
  return fmt::format(
      "{} that would hatch {} within {} game units ({:g} m) of {}; the maximum is {}", counted,
      eggs >= 2 ? "lie" : "lies", SettingNumber(range), static_cast<double>(range) / 100.0,
      creature, text::WithThousands(maximum));
}

// The facts of a mating that let it reach the game, or that stop it; `refuses` tells which.
struct MatingFacts {
  MatingReason reason;
  // Stays false for every fact except an egg count at or above the maximum, so those facts fit
  // only a mating that reached the game.
  bool refuses = false;
};

// Checks LimitDroppedEggCount, then MaxDroppedEggsNearby, then CheckForEggsRange, then the
// creature's place and its egg count. The first setting that cannot be read or that turns the gate
// off decides, so a later unreadable setting goes unreported once an earlier one has switched the
// gate off.
MatingFacts GateFacts(const HeldSettings& held, const MatingRecord& m) {
  const auto unreadable = [](const std::string& error) {
    return MatingFacts{{"config_unreadable", "the config in force cannot be read: " + error}};
  };
  const auto off = [](const std::string& why) {
    return MatingFacts{{"gate_off", "the gate is off in the config in force: " + why}};
  };
  if (!held.limit_eggs.value) return unreadable(held.limit_eggs.error);
  if (!*held.limit_eggs.value) return off("LimitDroppedEggCount is false");
  if (!held.max_eggs.value) return unreadable(held.max_eggs.error);
  const std::int32_t maximum = *held.max_eggs.value;
  if (maximum == -1) return off("MaxDroppedEggsNearby is -1");
  if (!held.eggs_range.value) return unreadable(held.eggs_range.error);
  const float range = *held.eggs_range.value;
  // Written as !(range > 0) so that NaN counts as off as well as 0 and negatives.
  if (!(range > 0.0f)) {
    return off("CheckForEggsRange is " + SettingNumber(range) + " (0 or less turns it off)");
  }
  if (!m.located) {
    return {{"no_location", m.creature + " has no place in the world (no root component)"}};
  }
  if (!m.eggs_in_range)
    return {{"unexplained", "the eggs near " + m.creature + " were not counted"}};
  const std::size_t eggs = *m.eggs_in_range;
  // Refuses when the eggs reach the maximum: with a maximum of 3, three eggs in range refuse and
  // two let the mating through.
  return {{"eggs_counted", EggsWithin(eggs, range, m.creature, maximum)},
          static_cast<std::int64_t>(eggs) >= maximum};
}

}  // namespace

// Only records with an index below configs_seen count. Record 0, the file loaded at start, holds
// until a later reload is accepted. Example: records [load, accepted reload, refused reload, not a
// reload] with configs_seen 3 give 1, because record 2 was refused.
std::optional<std::size_t> IndexOfConfigInForce(const Report& report, std::size_t configs_seen) {
  if (!report.plugin_loaded || report.configs.empty() || configs_seen == 0) return std::nullopt;
  std::size_t in_force = 0;
  // Both bounds are needed: configs_seen may exceed the number of records kept.
  for (std::size_t i = 1; i < configs_seen && i < report.configs.size(); ++i) {
    const ConfigRecord& c = report.configs[i];
    if (c.reload && c.check.verdict == check::ConfigCheck::Verdict::kAccepted) in_force = i;
  }
  return in_force;
}

// For a refused reload, the config in force is looked up among the records before it, passing
// index itself as the count seen. The text quotes the time that config was recorded.
std::string ConfigStanding(const Report& report, std::size_t index) {
  if (!report.plugin_loaded) return "";
  if (index == 0) return "the plugin loaded with it";
  const ConfigRecord& config = report.configs.at(index);
  if (!config.reload) return "in force only once a tw.reload takes it";
  if (config.check.verdict == check::ConfigCheck::Verdict::kAccepted) return "in force from here";
  const std::optional<std::size_t> before = IndexOfConfigInForce(report, index);
  if (!before) return "refused";
  return fmt::format("refused: the config in force since {} s stays",
                     text::WithThousands(report.configs[*before].at));
}

// An absent text is parsed as an empty string. If parsing throws, all five settings carry the same
// parse error and no value, so each caller can tell why its setting is missing.
HeldSettings ReadHeldSettings(const ConfigRecord& config) {
  nlohmann::json document;
  try {
    std::istringstream in(config.text ? *config.text : std::string());
    document = tarnwick::ParseConfigStream(in);
  } catch (const std::exception& error) {
    const std::string why = std::string("config.json is not JSON: ") + error.what();
    HeldSettings none;
    none.kill_adults.error = none.ignore_dinos.error = none.limit_eggs.error = none.max_eggs.error =
        none.eggs_range.error = why;
    return none;
  }
  HeldSettings held;
  held.kill_adults = ReadOne(document, settings::kKillEvenIfAdultDino);
  const auto ignore = ReadOne(document, settings::kIgnoreDinos);
  held.ignore_dinos.error = ignore.error;
  // IgnoreDinos becomes a set, so duplicate entries collapse and Ignored can look a path up
  // directly.
  if (ignore.value) held.ignore_dinos.value.emplace(ignore.value->begin(), ignore.value->end());
  held.limit_eggs = ReadOne(document, settings::kLimitDroppedEggCount);
  held.max_eggs = ReadOne(document, settings::kMaxDroppedEggsNearby);
  held.eggs_range = ReadOne(document, settings::kCheckForEggsRange);
  return held;
}

// Parses the config again on every call; unlike Outcomes, it keeps no cache.
std::optional<float> EggRangeInForce(const Report& report, std::size_t configs_seen) {
  const std::optional<std::size_t> index = IndexOfConfigInForce(report, configs_seen);
  if (!index) return std::nullopt;
  return ReadHeldSettings(report.configs[*index]).eggs_range.value;
}

const char* CullOutcomeKey(CullOutcome outcome) {
  switch (outcome) {
    case CullOutcome::kCulledDestroyed:
      return "culled_destroyed";
    case CullOutcome::kCulledKilled:
      return "culled_killed";
    case CullOutcome::kSparedByIgnoreDinos:
      return "spared_by_ignore_dinos";
    case CullOutcome::kNotATarget:
      return "not_a_target";
    case CullOutcome::kGone:
      return "gone";
    case CullOutcome::kNotChecked:
      return "not_checked";
    case CullOutcome::kUnexplained:
      return "unexplained";
  }
  // Reached only for a value outside the named enumerators.
  return "unexplained";
}

// in_force_ gets one entry for each count from 0 to configs.size() inclusive, so HeldAt can index
// it by the count recorded at a check or a mating. held_ starts with one empty slot per record.
Outcomes::Outcomes(const Report& report) : report_(report), held_(report.configs.size()) {
  for (std::size_t seen = 0; seen <= report.configs.size(); ++seen) {
    in_force_.push_back(IndexOfConfigInForce(report, seen));
  }
}

const HeldSettings* Outcomes::HeldAt(std::uint32_t configs_seen) const {
  // A count beyond the records kept is clamped to the last entry, which is the config in force at
  // the end.
  const std::size_t seen = std::min<std::size_t>(configs_seen, in_force_.size() - 1);
  const std::optional<std::size_t> index = in_force_[seen];
  if (!index) return nullptr;
  std::optional<HeldSettings>& held = held_[*index];
  // Read lazily and cached. held_ is never resized after construction, so the returned pointer
  // stays valid as long as this object lives.
  if (!held) held = ReadHeldSettings(report_.configs[*index]);
  return &*held;
}

bool Outcomes::Ignored(const CreatureRecord& creature, const HeldSettings& held) const {
  // The class's blueprint path must match an IgnoreDinos entry exactly; an unreadable IgnoreDinos
  // spares nothing. classes.at throws for an unknown class_id.
  const std::string& path = report_.classes.at(creature.class_id).blueprint;
  return held.ignore_dinos.value && held.ignore_dinos.value->count(path) > 0;
}

// The fate decides first: a culled creature counts as culled whatever its check found. A creature
// never checked (checked.at below 0) splits on whether it lived to the end. Being dead or tamed at
// the check closes the case. Only for a wild creature is the config consulted, and for an adult
// KillEvenIfAdultDino must be readable and true before IgnoreDinos is asked.
CullOutcome Outcomes::Of(const CreatureRecord& c) const {
  if (c.fate == Fate::kCulledDestroyed) return CullOutcome::kCulledDestroyed;
  if (c.fate == Fate::kCulledKilled) return CullOutcome::kCulledKilled;
  if (c.checked.at < 0)
    return c.fate == Fate::kAlive ? CullOutcome::kNotChecked : CullOutcome::kGone;
  if (c.checked.dead) return CullOutcome::kGone;
  if (c.checked.team != ::sim::kWildTeam) return CullOutcome::kNotATarget;
  const HeldSettings* held = HeldAt(c.checked.configs_seen);
  if (!held) return CullOutcome::kUnexplained;
  // Babies skip KillEvenIfAdultDino, so its read error never affects them.
  if (!c.checked.baby) {
    if (!held->kill_adults.value) return CullOutcome::kUnexplained;
    if (!*held->kill_adults.value) return CullOutcome::kNotATarget;
  }
  return Ignored(c, *held) ? CullOutcome::kSparedByIgnoreDinos : CullOutcome::kUnexplained;
}

std::string Outcomes::Why(const CreatureRecord& c) const {
  const std::string at = fmt::format("at its check at {} s", text::WithThousands(c.checked.at));
  switch (Of(c)) {
    case CullOutcome::kCulledDestroyed:
    case CullOutcome::kCulledKilled:
      return "";
    case CullOutcome::kSparedByIgnoreDinos:
      return "spared by IgnoreDinos " + at;
    case CullOutcome::kNotATarget:
      return c.checked.team != ::sim::kWildTeam
                 ? fmt::format("not a target {}: tamed (team {})", at, c.checked.team)
                 : fmt::format("not a target {}: an adult, and KillEvenIfAdultDino is false", at);
    case CullOutcome::kGone:
      return c.checked.at < 0 ? "gone before a cull check found it" : "dead " + at;
    case CullOutcome::kNotChecked:
      return "no cull check found it by the end";
    case CullOutcome::kUnexplained:
      break;
  }
  const HeldSettings* held = HeldAt(c.checked.configs_seen);
  if (!held) return "not culled; no config was in force " + at;
  // The error shown is the one that stopped Of: KillEvenIfAdultDino's for an adult whose setting
  // could not be read, IgnoreDinos's otherwise.
  const std::string& error = !c.checked.baby && !held->kill_adults.value ? held->kill_adults.error
                                                                         : held->ignore_dinos.error;
  if (!error.empty()) {
    return fmt::format("not culled; {} the config in force could not be read: {}", at, error);
  }
  return fmt::format(
      "not culled, though {} it was wild, {}, and IgnoreDinos did not list its class (see the "
      "plugin log)",
      at, c.checked.baby ? "a baby" : "an adult with KillEvenIfAdultDino true");
}

// The first fact that matches the mating's circumstances is chosen, then tested against what
// happened. It stands only when it is not unexplained and its refuses differs from proceeded.
// Example: a maximum of 3 with 2 eggs in range gives refuses false; if the mating still did not
// proceed, the key becomes unexplained and ", which does not explain it (see the plugin log)" is
// added to the text.
MatingReason Outcomes::ReasonOf(const MatingRecord& m) const {
  MatingFacts facts;
  if (!m.plugin_loaded) {
    facts = {{"plugin_not_loaded", "the plugin was not loaded"}};
  } else if (m.creature.empty()) {
    facts = {{"no_creature", "DoMate was called on no creature"}};
  } else if (!m.lays_eggs) {
    facts = {{"no_egg_class", m.creature + " has no egg class"}};
  } else if (const HeldSettings* held = HeldAt(m.configs_seen)) {
    facts = GateFacts(*held, m);
  } else {
    facts = {{"unexplained", "no config was in force"}};
  }
  // Compared as a string_view so that the key's characters are compared, not its pointer.
  const bool fits =
      facts.reason.key != std::string_view("unexplained") && facts.refuses != m.proceeded;
  if (fits) return facts.reason;
  return {"unexplained", facts.reason.text + ", which does not explain it (see the plugin log)"};
}

}  // namespace sim::report
