/*
 * Keeps the report's lookups and turns its records into words. It hands out dense class ids in
 * first-seen order, finds creatures by name, and writes fates, colours, calendar times, positions
 * and counts as text. ClassLabel derives labels for all classes together and rebuilds them
 * whenever classes has grown. PluginOutcomeOf and ExchangesOf return records that point into the
 * report, so the report must outlive them.
 */
#include "sim/report/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "sim/check/config_lint.h"
#include "sim/game/facts.h"
#include "sim/platform/calendar.h"
#include "sim/text/number_text.h"

namespace sim::report {

// Null for an unknown name. The pointer goes into creatures and is only good until that vector
// grows.
CreatureRecord* Report::Find(const std::string& name) {
  const auto it = creature_index.find(name);
  return it == creature_index.end() ? nullptr : &creatures[it->second];
}

// A path already seen keeps its id. A new one, including no path at all, gets the next index and a
// ClassRecord with its blueprint path, left empty when there is no path. Ids therefore run 0, 1, 2
// in order of first sight and index classes directly.
std::uint32_t Report::ClassId(const std::optional<std::string>& class_path) {
  const auto [it, added] =
      class_index.emplace(class_path, static_cast<std::uint32_t>(classes.size()));
  if (added) {
    classes.push_back(
        {class_path, class_path ? check::BlueprintPathFor(*class_path) : std::string()});
  }
  return it->second;
}

const std::string& Report::ClassLabel(std::uint32_t class_id) const {
  // Labels are made from all paths at once, so the whole list is rebuilt when its size no longer
  // matches classes, that is, after ClassId added a class.
  if (class_labels_.size() != classes.size()) {
    std::vector<std::optional<std::string>> paths;
    paths.reserve(classes.size());
    for (const ClassRecord& c : classes) paths.push_back(c.class_path);
    class_labels_ = ClassLabels(paths);
  }
  return class_labels_.at(class_id);
}

// A kill by the cull and a death in the scenario both read "dead", and both kinds of removal read
// "destroyed"; FateHow tells them apart.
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

std::string FateText(const CreatureRecord& r) {
  const std::string at = text::WithThousands(r.fate_at);
  switch (r.fate) {
    case Fate::kAlive:
      return "alive at the end";
    case Fate::kCulledDestroyed:
      return fmt::format("culled by Tarnwick at {} s (removed from the world)", at);
    case Fate::kCulledKilled:
      return fmt::format("culled by Tarnwick at {} s (killed, body left)", at);
    case Fate::kDied:
      return fmt::format("died at {} s (scenario)", at);
    case Fate::kDestroyed:
      return fmt::format("removed at {} s (scenario)", at);
  }
  return "";
}

std::string ColorName(const ChatColor& color) {
  // The floats are compared exactly: only (0,1,0,1) and (1,0,0,1) get a name. Any other colour,
  // (0.5,0.25,1,1) for example, is written rgba(0.5,0.25,1,1).
  if (color.R == 0.0f && color.G == 1.0f && color.B == 0.0f && color.A == 1.0f) return "green";
  if (color.R == 1.0f && color.G == 0.0f && color.B == 0.0f && color.A == 1.0f) return "red";
  // Six significant digits, as a stream writes a float.
  return fmt::format("rgba({:g},{:g},{:g},{:g})", double{color.R}, double{color.G}, double{color.B},
                     double{color.A});
}

std::string CalendarText(std::int64_t seconds) {
  const std::tm utc = platform::UtcCalendar(seconds);
  // struct tm counts years from 1900 and months from 0, hence the two offsets.
  return fmt::format("{}-{:02}-{:02} {:02}:{:02}:{:02} UTC", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string DescribeState(const CreatureRecord& r) {
  // Gives, for example, "adult, wild, lays eggs" or "baby, team 3".
  return fmt::format("{}, {}{}", r.baby ? "baby" : "adult",
                     r.team == ::sim::kWildTeam ? "wild" : fmt::format("team {}", r.team),
                     r.lays_eggs ? ", lays eggs" : "");
}

std::string DescribeCreature(const Report& report, const CreatureRecord& r) {
  return report.ClassLabel(r.class_id) + ", " + DescribeState(r);
}

std::string LocationText(const FVector& v) {
  return fmt::format("({:g}, {:g}, {:g})", double{v.X}, double{v.Y}, double{v.Z});
}

std::string NumberText(std::size_t count) {
  return text::WithThousands(static_cast<std::int64_t>(count));
}

std::string CountText(std::size_t count, const char* noun, const char* plural) {
  return text::Counted(static_cast<std::int64_t>(count), noun, plural);
}

// When the plugin loaded, only a refused first config is flagged; later refused reloads are not.
// Otherwise the failure lists the host's error first, then each plugin log line, all as pointers
// into the report.
PluginOutcome PluginOutcomeOf(const Report& report) {
  PluginOutcome outcome;
  outcome.loaded = report.plugin_loaded;
  if (report.plugin_loaded) {
    outcome.config_problems = !report.configs.empty() && report.configs.front().check.verdict ==
                                                             check::ConfigCheck::Verdict::kRefused;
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
  // The stable sort keeps entries with equal times in the order they were added: commands, then
  // chat, then RCON replies, each in its own order.
  std::stable_sort(exchanges.begin(), exchanges.end(),
                   [](const Exchange& a, const Exchange& b) { return a.at < b.at; });
  return exchanges;
}

}  // namespace sim::report
