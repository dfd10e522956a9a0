#include "sim/report/report.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <utility>

#include "sim/check/config_lint.h"
#include "sim/game/facts.h"
#include "sim/platform/calendar.h"
#include "sim/text/number_text.h"

namespace sim::server {

namespace {

using nlohmann::ordered_json;

struct Counts {
  std::size_t spawned = 0, named = 0, populated = 0, alive = 0, dead = 0, destroyed = 0;
  std::size_t culled_destroyed = 0, culled_killed = 0, died = 0, destroyed_by_scenario = 0;
  std::size_t alive_babies = 0;
  std::size_t populated_culled = 0;
  std::size_t matings_proceeded = 0, matings_refused = 0;
};

Counts Count(const Report& report) {
  Counts c;
  for (const CreatureRecord& r : report.creatures) {
    ++c.spawned;
    ++(r.populated ? c.populated : c.named);
    switch (r.fate) {
      case Fate::kAlive:
        ++c.alive;
        if (r.baby) ++c.alive_babies;
        break;
      case Fate::kCulledDestroyed:
        ++c.culled_destroyed;
        ++c.destroyed;
        break;
      case Fate::kCulledKilled:
        ++c.culled_killed;
        ++c.dead;
        break;
      case Fate::kDied:
        ++c.died;
        ++c.dead;
        break;
      case Fate::kDestroyed:
        ++c.destroyed_by_scenario;
        ++c.destroyed;
        break;
    }
    if (r.populated && (r.fate == Fate::kCulledDestroyed || r.fate == Fate::kCulledKilled)) {
      ++c.populated_culled;
    }
  }
  for (const MatingRecord& m : report.matings)
    ++(m.proceeded ? c.matings_proceeded : c.matings_refused);
  return c;
}

}  // namespace

std::string CalendarText(std::int64_t seconds) {
  const std::tm utc = platform::UtcCalendar(seconds);
  std::ostringstream out;
  out << std::put_time(&utc, "%Y-%m-%d %H:%M:%S UTC");
  return out.str();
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

namespace {

// A multi-line log message, its later lines indented under the first.
std::string Indented(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += std::string(13, ' ');
  }
  return out;
}

std::string Seconds(std::int64_t at) {
  std::ostringstream out;
  out << "[" << std::setw(6) << WithThousands(at) << " s]";
  return out.str();
}

std::string Count(std::size_t count, const char* noun, const char* plural = nullptr) {
  return Counted(static_cast<std::int64_t>(count), noun, plural);
}

std::string Number(std::size_t count) { return WithThousands(static_cast<std::int64_t>(count)); }

void PrintConfigs(const Report& report, std::ostream& out) {
  if (report.configs.empty()) return;
  out << "\nConfig files (config.json at start, after each change and at each \"tw.reload\", "
         "which puts an accepted file in force)\n";
  for (const ConfigRecord& config : report.configs) {
    out << "  " << Seconds(config.at) << " " << config.origin << "\n";
    if (config.text) {
      std::istringstream lines(*config.text);
      for (std::string line; std::getline(lines, line);) out << "      | " << line << "\n";
    }
    PrintConfigCheck(config.check, out, "      ");
  }
}

void PrintClasses(const Report& report, std::ostream& out) {
  const std::vector<ClassCount> counts = CountByClass(report);
  if (counts.empty()) return;
  out << "\nCreatures per class (to spare a class, an IgnoreDinos entry must hold the path shown "
         "under it, exactly)\n";
  std::size_t width = 0;
  for (const ClassCount& c : counts)
    width = std::max(width, ShortClass(c.record->class_path).size());
  for (const ClassCount& c : counts) {
    out << "  " << std::left << std::setw(static_cast<int>(width))
        << ShortClass(c.record->class_path) << std::right << "  spawned " << Number(c.spawned)
        << ", culled " << Number(c.culled_destroyed + c.culled_killed) << " (destroy "
        << Number(c.culled_destroyed) << ", kill " << Number(c.culled_killed) << "), spared "
        << Number(c.spared) << ", alive at the end " << Number(c.alive) << "\n"
        << "  " << std::string(width, ' ') << "  "
        << (c.record->class_path ? c.record->blueprint
                                 : "(no class: the plugin builds an empty path)")
        << "\n";
  }
}

}  // namespace

std::string DescribeCreature(const CreatureRecord& r) {
  std::string text = ShortClass(r.class_path) + ", " + (r.baby ? "baby" : "adult") + ", ";
  text += r.team == ::sim::kWildTeam ? "wild" : "team " + std::to_string(r.team);
  if (r.lays_eggs) text += ", lays eggs";
  return text;
}

std::string LocationText(const FVector& v) {
  std::ostringstream out;
  out << "(" << v.X << ", " << v.Y << ", " << v.Z << ")";
  return out.str();
}

namespace {

std::string FateText(const CreatureRecord& r) {
  switch (r.fate) {
    case Fate::kAlive:
      return "alive at the end";
    case Fate::kCulledDestroyed:
      return "culled by Tarnwick at " + WithThousands(r.fate_at) + " s (removed from the world)";
    case Fate::kCulledKilled:
      return "culled by Tarnwick at " + WithThousands(r.fate_at) + " s (killed, body left)";
    case Fate::kDied:
      return "died at " + WithThousands(r.fate_at) + " s (scenario)";
    case Fate::kDestroyed:
      return "removed at " + WithThousands(r.fate_at) + " s (scenario)";
  }
  return "";
}

}  // namespace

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
  std::ostringstream out;
  out << "rgba(" << color.R << "," << color.G << "," << color.B << "," << color.A << ")";
  return out.str();
}

ordered_json ReportToJson(const Report& report) {
  const Counts c = Count(report);
  ordered_json j;
  j["scenario"] = report.scenario;
  j["description"] = report.description;
  j["start_time"] = report.start_time;
  j["until"] = report.until;
  j["timer_period"] = report.timer_period;
  j["plugin"] = {{"loaded", report.plugin_loaded},
                 {"error", report.plugin_error},
                 {"headline", report.plugin_headline},
                 {"load_log", report.load_log},
                 {"unloaded_at", report.unloaded_at ? ordered_json(*report.unloaded_at) : nullptr},
                 {"left_behind", report.leftovers}};
  j["configs"] = ordered_json::array();
  for (const ConfigRecord& config : report.configs) {
    const ConfigCheck& check = config.check;
    j["configs"].push_back(
        {{"at", config.at},
         {"origin", config.origin},
         {"text", config.text ? ordered_json(*config.text) : ordered_json(nullptr)},
         {"verdict", VerdictName(check.verdict)},
         {"reason", check.reason.empty() ? ordered_json(nullptr) : ordered_json(check.reason)},
         {"problems", check.problems},
         {"warnings", check.warnings},
         {"reload", config.reload ? ordered_json(*config.reload) : ordered_json(nullptr)}});
  }
  ordered_json creatures = ordered_json::object();
  for (const CreatureRecord& r : report.creatures) {
    if (r.populated) continue;
    creatures[r.name] = {
        {"state", FateState(r.fate)},
        {"how", r.fate == Fate::kAlive ? ordered_json(nullptr) : ordered_json(FateHow(r.fate))},
        {"at", r.fate == Fate::kAlive ? ordered_json(nullptr) : ordered_json(r.fate_at)},
        {"class", r.class_path ? ordered_json(*r.class_path) : ordered_json(nullptr)},
        {"team", r.team},
        {"baby", r.baby},
        {"lays_eggs", r.lays_eggs},
        {"spawned_at", r.spawned_at}};
  }
  j["creatures"] = creatures;
  j["classes"] = ordered_json::array();
  for (const ClassCount& count : CountByClass(report)) {
    const ClassRecord& record = *count.record;
    j["classes"].push_back(
        {{"class", record.class_path ? ordered_json(*record.class_path) : ordered_json(nullptr)},
         {"blueprint", record.blueprint},
         {"spawned", count.spawned},
         {"culled_destroyed", count.culled_destroyed},
         {"culled_killed", count.culled_killed},
         {"spared", count.spared},
         {"alive_at_end", count.alive}});
  }
  j["matings"] = ordered_json::array();
  for (const MatingRecord& m : report.matings) {
    j["matings"].push_back(
        {{"at", m.at},
         {"creature", m.creature.empty() ? ordered_json(nullptr) : ordered_json(m.creature)},
         {"mate", m.mate.empty() ? ordered_json(nullptr) : ordered_json(m.mate)},
         {"result", m.proceeded ? "proceeded" : "refused"}});
  }
  j["chat"] = ordered_json::array();
  for (const ChatRecord& line : report.chat) {
    j["chat"].push_back({{"at", line.at},
                         {"player", line.player},
                         {"text", line.text},
                         {"colour", ColorName(line.color)}});
  }
  j["rcon_replies"] = ordered_json::array();
  for (const RconRecord& r : report.rcon_replies) {
    j["rcon_replies"].push_back({{"at", r.at}, {"id", r.id}, {"type", r.type}, {"body", r.body}});
  }
  j["commands"] = ordered_json::array();
  for (const CommandRecord& r : report.commands) {
    j["commands"].push_back(
        {{"at", r.at},
         {"source", r.source},
         {"command", r.command},
         {"player", r.player.empty() ? ordered_json(nullptr) : ordered_json(r.player)},
         {"result", r.result}});
  }
  auto log_json = [](const std::vector<LogRecord>& lines) {
    ordered_json out = ordered_json::array();
    for (const LogRecord& r : lines) {
      out.push_back({{"at", r.at}, {"text", r.text}, {"written", r.written}});
    }
    return out;
  };
  j["log"] = log_json(report.log);
  j["host_log"] = log_json(report.host_log);
  j["allocator"] = {{"live_blocks_after_unload", report.live_blocks},
                    {"live_bytes_after_unload", report.live_bytes},
                    {"misuse", report.allocator_misuse},
                    {"misuse_count", report.allocator_misuse.size()},
                    {"game_member_misuse", report.member_misuse}};
  j["totals"] = {{"creatures_spawned", c.spawned},
                 {"named", c.named},
                 {"populated", c.populated},
                 {"alive", c.alive},
                 {"alive_babies", c.alive_babies},
                 {"dead", c.dead},
                 {"destroyed", c.destroyed},
                 {"culled_destroyed", c.culled_destroyed},
                 {"culled_killed", c.culled_killed},
                 {"populated_culled", c.populated_culled},
                 {"died_by_scenario", c.died},
                 {"destroyed_by_scenario", c.destroyed_by_scenario},
                 {"matings_proceeded", c.matings_proceeded},
                 {"matings_refused", c.matings_refused},
                 {"chat_lines", report.chat.size()},
                 {"rcon_replies", report.rcon_replies.size()},
                 {"log_lines", report.log.size()},
                 {"timer_ticks", report.ticks}};
  j["series"] = report.series.ToJson();
  ordered_json timeline = ordered_json::array();
  for (const TimelineEntry& e : report.timeline)
    timeline.push_back({{"at", e.at}, {"text", e.text}});
  j["timeline"] = timeline;
  j["wall_time_seconds"] = std::round(report.wall_seconds * 1e6) / 1e6;
  return j;
}

void PrintSummary(const Report& report, std::ostream& out) {
  const Counts c = Count(report);
  out << "== Tarnwick simulated server: " << report.scenario << " ==\n";
  if (!report.description.empty()) out << report.description << "\n";
  out << "Server folder: " << report.server_dir
      << (report.server_dir_removed ? " (temporary, removed afterwards)" : "") << "\n";
  out << "Simulated " << WithThousands(report.until) << " s from "
      << CalendarText(report.start_time) << ", host timer every "
      << WithThousands(report.timer_period) << " s (" << Count(report.ticks, "tick") << ")\n";
  if (report.plugin_loaded) {
    out << "Plugin: loaded"
        << (report.unloaded_at ? " and unloaded at " + WithThousands(*report.unloaded_at) + " s"
                               : "")
        << "\n";
    if (!report.configs.empty() &&
        report.configs.front().check.verdict == ConfigCheck::Verdict::kRefused) {
      out << "  with config problems: each setting they name fails where it is read (see Config "
             "files below)\n";
    }
  } else {
    out << "The plugin did not load: " << report.plugin_headline << "\n"
        << "  host: " << report.plugin_error << "\n";
    for (const std::string& line : report.load_log) out << "  plugin log: " << line << "\n";
    out << "  (nothing below was culled or gated by Tarnwick)\n";
  }
  PrintConfigs(report, out);

  out << "\nWhat happened\n";
  for (const TimelineEntry& e : report.timeline)
    out << "  " << Seconds(e.at) << " " << e.text << "\n";

  if (c.named > 0) {
    out << "\nCreatures\n";
    std::size_t width = 4;
    for (const CreatureRecord& r : report.creatures) {
      if (!r.populated) width = std::max(width, r.name.size());
    }
    for (const CreatureRecord& r : report.creatures) {
      if (r.populated) continue;
      out << "  " << std::left << std::setw(static_cast<int>(width)) << r.name << "  "
          << std::setw(9) << FateState(r.fate) << " " << FateText(r) << "  (" << DescribeCreature(r)
          << ")\n";
    }
    out << std::right;
  }
  if (c.populated > 0) {
    std::size_t populated_alive = 0, populated_babies = 0;
    for (const CreatureRecord& r : report.creatures) {
      if (!r.populated) continue;
      if (r.fate == Fate::kAlive) ++populated_alive;
      if (r.baby) ++populated_babies;
    }
    out << "\nGenerated population: " << Count(c.populated, "creature") << " ("
        << Count(populated_babies, "baby", "babies") << "); " << Number(c.populated_culled)
        << " culled by Tarnwick, " << Number(populated_alive) << " alive at the end\n";
  }
  PrintClasses(report, out);
  if (!report.matings.empty()) {
    out << "\nMatings\n";
    for (const MatingRecord& m : report.matings) {
      out << "  " << Seconds(m.at) << " " << (m.creature.empty() ? "(none)" : m.creature) << " + "
          << (m.mate.empty() ? "(none)" : m.mate) << ": "
          << (m.proceeded ? "proceeded" : "REFUSED by Tarnwick (too many eggs nearby)") << "\n";
    }
  }
  if (!report.chat.empty() || !report.rcon_replies.empty()) {
    out << "\nReplies\n";
    std::vector<std::pair<std::int64_t, std::string>> replies;
    for (const ChatRecord& line : report.chat) {
      replies.emplace_back(
          line.at, "chat to " + line.player + " (" + ColorName(line.color) + "): " + line.text);
    }
    for (const RconRecord& r : report.rcon_replies) {
      replies.emplace_back(r.at, "RCON reply to request " + std::to_string(r.id) + ": " + r.body);
    }
    std::stable_sort(replies.begin(), replies.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, text] : replies) out << "  " << Seconds(at) << " " << text << "\n";
  }
  out << "\nPlugin log (" << Count(report.log.size(), "line") << ")\n";
  for (const LogRecord& line : report.log)
    out << "  " << Seconds(line.at) << " " << Indented(line.written) << "\n";
  if (!report.host_log.empty()) {
    out << "\nHost log (" << Count(report.host_log.size(), "line") << ")\n";
    for (const LogRecord& line : report.host_log) {
      out << "  " << Seconds(line.at) << " " << Indented(line.written) << "\n";
    }
  }

  // Whether the plugin cleaned up after itself, in an admin's words; the game allocator's account
  // is for developers.
  const bool clean = report.live_blocks == 0 && report.allocator_misuse.empty() &&
                     report.member_misuse.empty() && report.leftovers.empty();
  out << "\nClean-up at unload: "
      << (clean
              ? "clean (the plugin gave back all the game's memory it used, misused none, and "
                "left nothing registered with the server)\n"
              : "NOT CLEAN (on a live server this is lost memory or a crash waiting to happen)\n");
  for (const auto& line : report.leftovers) out << "  left behind at unload: " << line << "\n";
  out << "  for developers: the game allocator after unload: "
      << Count(report.live_blocks, "live block") << " (" << Count(report.live_bytes, "byte")
      << "), " << Count(report.allocator_misuse.size(), "misuse") << ", "
      << Count(report.member_misuse.size(), "game member misuse") << "\n";
  for (const auto& line : report.allocator_misuse) out << "  misuse: " << line << "\n";
  for (const auto& line : report.member_misuse) out << "  game member misuse: " << line << "\n";

  out << "\nTotals: " << Count(c.spawned, "creature") << " spawned; " << Number(c.culled_destroyed)
      << " culled by destroy, " << Number(c.culled_killed) << " culled by kill; "
      << Number(c.died + c.destroyed_by_scenario) << " gone by the scenario; " << Number(c.alive)
      << " alive (" << Count(c.alive_babies, "baby", "babies") << "); matings "
      << Number(c.matings_proceeded) << " proceeded, " << Number(c.matings_refused) << " refused\n";
  out << "Wall time: " << std::fixed << std::setprecision(3) << report.wall_seconds << " s\n";
  out << std::defaultfloat;
}

}  // namespace sim::server
