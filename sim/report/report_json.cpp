#include "sim/report/report_json.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sim::server {

namespace {

using nlohmann::ordered_json;

template <typename T>
ordered_json OrNull(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// An empty text is written as null.
ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// One JSON element for each record, in order.
template <typename Record, typename ToJson>
ordered_json ArrayOf(const std::vector<Record>& records, ToJson to_json) {
  ordered_json out = ordered_json::array();
  for (const Record& record : records) out.push_back(to_json(record));
  return out;
}

ordered_json PluginJson(const Report& report) {
  return {{"loaded", report.plugin_loaded},
          {"error", report.plugin_error},
          {"headline", report.plugin_headline},
          {"load_log", report.load_log},
          {"unloaded_at", OrNull(report.unloaded_at)},
          {"left_behind", report.audit.leftovers}};
}

ordered_json ConfigJson(const ConfigRecord& config) {
  const ConfigCheck& check = config.check;
  return {{"at", config.at},
          {"origin", config.origin},
          {"text", OrNull(config.text)},
          {"verdict", VerdictName(check.verdict)},
          {"reason", TextOrNull(check.reason)},
          {"problems", check.problems},
          {"warnings", check.warnings},
          {"reload", OrNull(config.reload)}};
}

// The named creatures by name.
ordered_json CreaturesJson(const Report& report) {
  ordered_json creatures = ordered_json::object();
  for (const CreatureRecord& r : report.creatures) {
    if (r.populated) continue;
    const bool alive = r.fate == Fate::kAlive;
    creatures[r.name] = {{"state", FateState(r.fate)},
                         {"how", alive ? ordered_json(nullptr) : ordered_json(FateHow(r.fate))},
                         {"at", alive ? ordered_json(nullptr) : ordered_json(r.fate_at)},
                         {"class", OrNull(r.class_path)},
                         {"team", r.team},
                         {"baby", r.baby},
                         {"lays_eggs", r.lays_eggs},
                         {"spawned_at", r.spawned_at}};
  }
  return creatures;
}

ordered_json ClassJson(const ClassCount& count) {
  const ClassRecord& record = *count.record;
  return {{"class", OrNull(record.class_path)},
          {"blueprint", record.blueprint},
          {"spawned", count.spawned},
          {"culled_destroyed", count.culled_destroyed},
          {"culled_killed", count.culled_killed},
          {"spared", count.spared},
          {"alive_at_end", count.alive}};
}

ordered_json MatingJson(const MatingRecord& m) {
  return {{"at", m.at},
          {"creature", TextOrNull(m.creature)},
          {"mate", TextOrNull(m.mate)},
          {"result", m.proceeded ? "proceeded" : "refused"}};
}

ordered_json ChatJson(const ChatRecord& line) {
  return {{"at", line.at},
          {"player", line.player},
          {"text", line.text},
          {"colour", ColorName(line.color)}};
}

ordered_json RconJson(const RconRecord& r) {
  return {{"at", r.at}, {"id", r.id}, {"type", r.type}, {"body", r.body}};
}

ordered_json CommandJson(const CommandRecord& r) {
  return {{"at", r.at},
          {"source", r.source},
          {"command", r.command},
          {"player", TextOrNull(r.player)},
          {"result", r.result}};
}

ordered_json LogJson(const LogRecord& r) {
  return {{"at", r.at}, {"text", r.text}, {"written", r.written}};
}

ordered_json TimelineJson(const TimelineEntry& e) { return {{"at", e.at}, {"text", e.text}}; }

ordered_json AllocatorJson(const Report& report) {
  return {{"live_blocks_after_unload", report.audit.live_blocks},
          {"live_bytes_after_unload", report.audit.live_bytes},
          {"misuse", report.audit.allocator_misuse},
          {"misuse_count", report.audit.allocator_misuse.size()},
          {"game_member_misuse", report.audit.member_misuse}};
}

ordered_json TotalsJson(const Report& report) {
  const ReportTotals t = TotalsOf(report);
  return {{"creatures_spawned", t.spawned},
          {"named", t.named},
          {"populated", t.populated},
          {"alive", t.alive},
          {"alive_babies", t.alive_babies},
          {"dead", t.dead},
          {"destroyed", t.destroyed},
          {"culled_destroyed", t.culled_destroyed},
          {"culled_killed", t.culled_killed},
          {"populated_culled", t.populated_culled},
          {"died_by_scenario", t.died_by_scenario},
          {"destroyed_by_scenario", t.destroyed_by_scenario},
          {"matings_proceeded", t.matings_proceeded},
          {"matings_refused", t.matings_refused},
          {"chat_lines", report.chat.size()},
          {"rcon_replies", report.rcon_replies.size()},
          {"log_lines", report.log.size()},
          {"timer_ticks", report.ticks}};
}

}  // namespace

ordered_json ReportToJson(const Report& report) {
  ordered_json j;
  j["scenario"] = report.scenario;
  j["description"] = report.description;
  j["start_time"] = report.start_time;
  j["until"] = report.until;
  j["timer_period"] = report.timer_period;
  j["plugin"] = PluginJson(report);
  j["configs"] = ArrayOf(report.configs, ConfigJson);
  j["creatures"] = CreaturesJson(report);
  j["classes"] = ArrayOf(CountByClass(report), ClassJson);
  j["matings"] = ArrayOf(report.matings, MatingJson);
  j["chat"] = ArrayOf(report.chat, ChatJson);
  j["rcon_replies"] = ArrayOf(report.rcon_replies, RconJson);
  j["commands"] = ArrayOf(report.commands, CommandJson);
  j["log"] = ArrayOf(report.log, LogJson);
  j["host_log"] = ArrayOf(report.host_log, LogJson);
  j["allocator"] = AllocatorJson(report);
  j["totals"] = TotalsJson(report);
  j["series"] = report.series.ToJson();
  j["timeline"] = ArrayOf(report.timeline, TimelineJson);
  j["wall_time_seconds"] = std::round(report.wall_seconds * 1e6) / 1e6;
  return j;
}

}  // namespace sim::server
