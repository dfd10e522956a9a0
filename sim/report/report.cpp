#include "sim/report/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "sim/check/config_lint.h"
#include "sim/game/facts.h"
#include "sim/platform/calendar.h"
#include "sim/text/number_text.h"

namespace sim::server {

CreatureRecord* Report::Find(const std::string& name) {
  const auto it = creature_index.find(name);
  return it == creature_index.end() ? nullptr : &creatures[it->second];
}

std::uint32_t Report::ClassId(const std::optional<std::string>& class_path) {
  const auto [it, added] =
      class_index.emplace(class_path, static_cast<std::uint32_t>(classes.size()));
  if (added) {
    classes.push_back({class_path, class_path ? BlueprintPathFor(*class_path) : std::string()});
  }
  return it->second;
}

const char* FateState(Fate fate) {
  switch (fate) {
    case Fate::kAlive:
      return "alive";
    case Fate::kCulledKilled:
    case Fate::kDied:
      return "dead";
    case Fate::kCulledDestroyed:
    case Fate::kDestroyed:
      return "destroyed";
  }
  return "alive";
}

const char* FateHow(Fate fate) {
  switch (fate) {
    case Fate::kAlive:
      return "";
    case Fate::kCulledDestroyed:
      return "culled: destroyed";
    case Fate::kCulledKilled:
      return "culled: killed";
    case Fate::kDied:
      return "scenario: die";
    case Fate::kDestroyed:
      return "scenario: destroy";
  }
  return "";
}

std::string ColorName(const ChatColor& color) {
  if (color.R == 0.0f && color.G == 1.0f && color.B == 0.0f && color.A == 1.0f) return "green";
  if (color.R == 1.0f && color.G == 0.0f && color.B == 0.0f && color.A == 1.0f) return "red";
  // Six significant digits, as a stream writes a float.
  return fmt::format("rgba({:g},{:g},{:g},{:g})", double{color.R}, double{color.G}, double{color.B},
                     double{color.A});
}

std::string CalendarText(std::int64_t seconds) {
  const std::tm utc = platform::UtcCalendar(seconds);
  return fmt::format("{}-{:02}-{:02} {:02}:{:02}:{:02} UTC", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string ShortClass(const std::optional<std::string>& path) {
  if (!path) return "(no class)";
  std::string name = *path;
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (const auto dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
  if (const auto suffix = name.find("_Character_BP"); suffix != std::string::npos && suffix > 0) {
    name = name.substr(0, suffix);
  }
  return name.empty() ? *path : name;
}

std::string DescribeCreature(const CreatureRecord& r) {
  return fmt::format("{}, {}, {}{}", ShortClass(r.class_path), r.baby ? "baby" : "adult",
                     r.team == ::sim::kWildTeam ? "wild" : fmt::format("team {}", r.team),
                     r.lays_eggs ? ", lays eggs" : "");
}

std::string LocationText(const FVector& v) {
  return fmt::format("({:g}, {:g}, {:g})", double{v.X}, double{v.Y}, double{v.Z});
}

std::string NumberText(std::size_t count) {
  return WithThousands(static_cast<std::int64_t>(count));
}

std::string CountText(std::size_t count, const char* noun, const char* plural) {
  return Counted(static_cast<std::int64_t>(count), noun, plural);
}

std::vector<ClassCount> CountByClass(const Report& report) {
  std::vector<ClassCount> counts(report.classes.size());
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i].record = &report.classes[i];
  for (const CreatureRecord& r : report.creatures) {
    ClassCount& c = counts.at(r.class_id);
    ++c.spawned;
    if (r.fate == Fate::kCulledDestroyed) {
      ++c.culled_destroyed;
    } else if (r.fate == Fate::kCulledKilled) {
      ++c.culled_killed;
    } else {
      ++c.spared;
    }
    if (r.fate == Fate::kAlive) ++c.alive;
  }
  std::sort(counts.begin(), counts.end(), [](const ClassCount& a, const ClassCount& b) {
    return a.record->class_path < b.record->class_path;
  });
  return counts;
}

namespace {

void CountFate(const CreatureRecord& r, ReportTotals& t) {
  switch (r.fate) {
    case Fate::kAlive:
      ++t.alive;
      if (r.baby) ++t.alive_babies;
      break;
    case Fate::kCulledDestroyed:
      ++t.culled_destroyed;
      ++t.destroyed;
      break;
    case Fate::kCulledKilled:
      ++t.culled_killed;
      ++t.dead;
      break;
    case Fate::kDied:
      ++t.died_by_scenario;
      ++t.dead;
      break;
    case Fate::kDestroyed:
      ++t.destroyed_by_scenario;
      ++t.destroyed;
      break;
  }
}

void CountPopulated(const CreatureRecord& r, ReportTotals& t) {
  ++t.populated;
  if (r.fate == Fate::kCulledDestroyed || r.fate == Fate::kCulledKilled) ++t.populated_culled;
  if (r.fate == Fate::kAlive) ++t.populated_alive;
  if (r.baby) ++t.populated_babies;
}

}  // namespace

ReportTotals TotalsOf(const Report& report) {
  ReportTotals t;
  for (const CreatureRecord& r : report.creatures) {
    ++t.spawned;
    if (r.populated) {
      CountPopulated(r, t);
    } else {
      ++t.named;
    }
    CountFate(r, t);
  }
  for (const MatingRecord& m : report.matings)
    ++(m.proceeded ? t.matings_proceeded : t.matings_refused);
  return t;
}

PluginOutcome PluginOutcomeOf(const Report& report) {
  PluginOutcome outcome;
  outcome.loaded = report.plugin_loaded;
  if (report.plugin_loaded) {
    outcome.config_problems = !report.configs.empty() && report.configs.front().check.verdict ==
                                                             ConfigCheck::Verdict::kRefused;
    return outcome;
  }
  outcome.load_failure.push_back({"host", &report.plugin_error});
  for (const std::string& line : report.load_log) {
    outcome.load_failure.push_back({"plugin log", &line});
  }
  return outcome;
}

std::vector<Exchange> ExchangesOf(const Report& report) {
  std::vector<Exchange> exchanges;
  exchanges.reserve(report.commands.size() + report.chat.size() + report.rcon_replies.size());
  for (const CommandRecord& c : report.commands) exchanges.push_back({c.at, &c, nullptr, nullptr});
  for (const ChatRecord& c : report.chat) exchanges.push_back({c.at, nullptr, &c, nullptr});
  for (const RconRecord& r : report.rcon_replies) {
    exchanges.push_back({r.at, nullptr, nullptr, &r});
  }
  std::stable_sort(exchanges.begin(), exchanges.end(),
                   [](const Exchange& a, const Exchange& b) { return a.at < b.at; });
  return exchanges;
}

}  // namespace sim::server
