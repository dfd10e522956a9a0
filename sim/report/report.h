// What a scenario run saw: the fate of every creature, matings, chat, RCON replies, the plugin's
// log, the allocator's account after unload, and a timeline an admin can read. Everything but the
// wall time (and the real-clock stamps the logger puts on its lines) follows from the scenario, so
// two runs of one scenario give the same report.
#ifndef TARNWICK_SIM_REPORT_REPORT_H_
#define TARNWICK_SIM_REPORT_REPORT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/report/class_label.h"
#include "sim/report/report_series.h"
#include "sim/session/session_audit.h"
#include "src/host/game_types.h"

namespace sim::report {

// How a creature left: by the plugin's cull (destroyed or killed) or by the scenario.
enum class Fate { kAlive, kCulledDestroyed, kCulledKilled, kDied, kDestroyed };

// What the creature was when a cull check of the plugin last found it in the world (the game
// records each time the plugin resolves a weak reference to it, which a check does first).
struct CheckSight {
  std::int64_t at = -1;  // the second; -1: no check found the creature
  std::int32_t team = 0;
  // How many config records the run had made by then: the config in force follows from them.
  std::uint32_t configs_seen = 0;
  bool baby = false;
  bool dead = false;  // a body: it had died before the check
};

struct CreatureRecord {
  std::string name;
  std::optional<std::string> class_path;  // kept for named creatures only
  std::uint32_t class_id = 0;             // into Report::classes
  std::int32_t team = 0;
  bool baby = false;
  bool lays_eggs = false;
  bool populated = false;  // made by a populate event: counted, not listed one by one
  std::int64_t spawned_at = 0;
  Fate fate = Fate::kAlive;
  std::int64_t fate_at = -1;
  CheckSight checked;
  FWeakObjectPtr weak;
};

// A creature class seen in the run, and the blueprint path the plugin builds for it: the exact
// text an IgnoreDinos entry must hold to spare the class.
struct ClassRecord {
  std::optional<std::string> class_path;  // none: creatures without a class
  std::string blueprint;                  // "" for creatures without a class
};

// config.json as it stood at a moment of the run (at start, after each write or removal, at each
// "tw.reload"), with what the plugin and the lint make of it.
struct ConfigRecord {
  std::int64_t at = 0;
  std::string origin;  // where the file came from, for people
  // None: no file. Shared by the records of the same text: a file reloaded a thousand times is
  // held once.
  std::shared_ptr<const std::string> text;
  check::ConfigCheck check;
  // "console" or "rcon" for the check made when a "tw.reload" ran; none otherwise.
  std::optional<std::string> reload;
};

struct MatingRecord {
  std::int64_t at = 0;
  std::string creature;  // "" for null
  std::string mate;
  bool proceeded = false;  // the game's DoMate ran
  // What the world showed as the game called DoMate, for the reason the report gives.
  bool plugin_loaded = true;
  bool lays_eggs = false;          // the creature has an egg class
  bool located = false;            // it has a place in the world (a root component)
  std::uint32_t configs_seen = 0;  // config records made before it: the config in force
  // The dropped eggs that would hatch within the range in force of the creature; none when no
  // range could be read, or the creature has no place.
  std::optional<std::size_t> eggs_in_range;
};

struct ChatRecord {
  std::int64_t at = 0;
  std::string player;
  std::string text;
  ChatColor color;
};

struct RconRecord {
  std::int64_t at = 0;
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::string body;
};

struct CommandRecord {
  std::int64_t at = 0;
  std::string source;  // "console" or "rcon"
  std::string command;
  std::string player;  // console: the player's name, "" for the server console
  std::string result;  // "ran", "unknown" or "refused"
};

struct LogRecord {
  std::int64_t at = 0;
  std::string text;     // the line without the real-clock stamp
  std::string written;  // the line as the sinks got it
};

struct TimelineEntry {
  std::int64_t at = 0;
  std::string text;
};

struct Report {
  std::string scenario;
  std::string description;
  std::string server_dir;
  bool server_dir_removed = false;
  std::int64_t start_time = 0;
  std::int64_t until = 0;
  std::int64_t timer_period = 1;
  std::uint64_t ticks = 0;

  std::vector<ConfigRecord> configs;

  bool plugin_loaded = false;
  std::string plugin_error;           // the loader's reason
  std::string plugin_headline;        // why it did not load, in an admin's words; "" when it loaded
  std::vector<std::string> load_log;  // the plugin's log lines written while it loaded
  std::optional<std::int64_t> unloaded_at;

  std::vector<CreatureRecord> creatures;
  std::unordered_map<std::string, std::size_t> creature_index;
  std::vector<ClassRecord> classes;
  std::map<std::optional<std::string>, std::uint32_t> class_index;
  std::vector<MatingRecord> matings;
  std::vector<ChatRecord> chat;
  std::vector<RconRecord> rcon_replies;
  std::vector<CommandRecord> commands;
  std::vector<LogRecord> log;
  std::vector<LogRecord> host_log;
  std::vector<TimelineEntry> timeline;
  ReportSeries series;  // counts over time, for charts

  // The session's audit at the end of the run. Its leftovers are what the run's unload left
  // registered; a failed attach is no unload (the host's log names what it left).
  session::SessionAudit audit;

  double wall_seconds = 0;

  CreatureRecord* Find(const std::string& name);
  // The id of a class in `classes`, added (with its blueprint path) when new.
  std::uint32_t ClassId(const std::optional<std::string>& class_path);
  // The label of a class for people, unique among the report's classes (ClassLabels). A class
  // added later can change the others' labels: the runner adds every class of a scenario before
  // anything runs, so that a label once written stays.
  const std::string& ClassLabel(std::uint32_t class_id) const;
  void Note(std::int64_t at, std::string text) { timeline.push_back({at, std::move(text)}); }

 private:
  mutable std::vector<std::string> class_labels_;  // of `classes`, when as many
};

const char* FateState(Fate fate);  // "alive", "dead" or "destroyed"
const char* FateHow(Fate fate);    // "", "culled: destroyed", ...
// "culled by Tarnwick at 300 s (removed from the world)", "alive at the end", ...
std::string FateText(const CreatureRecord& record);
std::string ColorName(const ChatColor& color);
// "2027-01-15 08:00:00 UTC".
std::string CalendarText(std::int64_t seconds);
// "Dodo, baby, wild, lays eggs": what decides a creature's fate, for people.
std::string DescribeCreature(const Report& report, const CreatureRecord& record);
// "baby, wild, lays eggs": the same without the class.
std::string DescribeState(const CreatureRecord& record);
// "(1, 2.5, 0)": a place in the world, for people.
std::string LocationText(const FVector& location);
// A count of the report (how many of something) with thousands separators: "2,000"; and with
// its noun: "1 line", "2,000 lines", "2 babies" (`plural` given).
std::string NumberText(std::size_t count);
std::string CountText(std::size_t count, const char* noun, const char* plural = nullptr);

// What the report's views show of a run, worked out once from its records (its counts in
// totals.h): the summary, the JSON report and the page each only write it down.

// A detail of why the plugin did not load, e.g. {"host", the loader's reason} or {"plugin log",
// a line it wrote while it loaded}; the text points into the report.
struct LoadDetail {
  const char* label;
  const std::string* text;
};

// Whether the plugin ran, and what an admin needs to know about it.
struct PluginOutcome {
  bool loaded = false;
  // Loaded with a config.json it refuses: it runs, and each setting the problems name fails where
  // it is read.
  bool config_problems = false;
  // Why it did not load, under Report::plugin_headline: the loader's reason, then what the plugin
  // logged while it loaded. Empty when it loaded.
  std::vector<LoadDetail> load_failure;
};
PluginOutcome PluginOutcomeOf(const Report& report);

// A command given to the server, or a reply of the plugin, at a second of the run.
struct Exchange {
  std::int64_t at = 0;
  const CommandRecord* command = nullptr;  // exactly one of the three is set
  const ChatRecord* chat = nullptr;
  const RconRecord* rcon = nullptr;
};
// The commands, chat replies and RCON replies of the run in the order of their seconds; within a
// second, commands before chat before RCON replies, each in the order it came.
std::vector<Exchange> ExchangesOf(const Report& report);

}  // namespace sim::report

#endif  // TARNWICK_SIM_REPORT_REPORT_H_
