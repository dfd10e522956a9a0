/*
 * Turns a Report into ordered JSON for tools. ReportToJson builds one Outcomes from the report and
 * hands it to the creature and mating writers, so verdicts and reasons are worked out once for
 * both; the per-class counts come from CountByClass, the totals from TotalsOf, and the series
 * writes itself. Each section has its own helper returning an ordered_json, and ReportToJson sets
 * the sections in a fixed order, which ordered_json keeps as inserted. Where a helper writes an
 * absent optional, a missing shared text or a chosen empty string, it writes null and keeps the
 * key.
 */
#include "sim/report/report_json.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sim/report/outcomes.h"
#include "sim/report/totals.h"

namespace sim::report {

namespace {

using nlohmann::ordered_json;

// An empty optional becomes JSON null; a set one becomes its value under nlohmann's conversions.
template <typename T>
ordered_json OrNull(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// A null pointer, as ConfigRecord::text holds when there was no file, becomes null; otherwise the
// text it points to is written.
template <typename T>
ordered_json OrNull(const std::shared_ptr<const T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// An empty text is written as null.
ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// One JSON element for each record, in order.
template <typename Record, typename ToJson>
ordered_json ArrayOf(const std::vector<Record>& records, ToJson to_json) {
  // Starting from array() makes an empty vector give [] rather than null, which a default
  // ordered_json would stay.
  ordered_json out = ordered_json::array();
  for (const Record& record : records) out.push_back(to_json(record));
  return out;
}

// The loader's error, the headline and the load log are written as they are, so an empty string
// stays "" here; unloaded_at is null when the plugin never unloaded.
ordered_json PluginJson(const Report& report) {
  return {{"loaded", report.plugin_loaded},
          {"error", report.plugin_error},
          {"headline", report.plugin_headline},
          {"load_log", report.load_log},
          {"unloaded_at", OrNull(report.unloaded_at)},
          {"left_behind", report.audit.leftovers}};
}

// Takes an index rather than a record because ConfigStanding judges a config by its position among
// the report's configs; an empty standing is written as null.
ordered_json ConfigJson(const Report& report, std::size_t index) {
  const ConfigRecord& config = report.configs[index];
  const check::ConfigCheck& check = config.check;
  return {{"at", config.at},
          {"origin", config.origin},
          {"text", OrNull(config.text)},
          {"verdict", check::VerdictName(check.verdict)},
          {"reason", TextOrNull(check.reason)},
          {"problems", check.problems},
          {"warnings", check.warnings},
          {"reload", OrNull(config.reload)},
          {"standing", TextOrNull(ConfigStanding(report, index))}};
}

ordered_json ConfigsJson(const Report& report) {
  ordered_json configs = ordered_json::array();
  for (std::size_t i = 0; i < report.configs.size(); ++i) configs.push_back(ConfigJson(report, i));
  return configs;
}

// The named creatures by name.
ordered_json CreaturesJson(const Report& report, const Outcomes& outcomes) {
  // Keyed by name: assigning creatures[r.name] a second time would replace the earlier entry.
  ordered_json creatures = ordered_json::object();
  for (const CreatureRecord& r : report.creatures) {
    if (r.populated) continue;
    // A living creature gets null for "how" and "at", not FateHow's text or the -1 kept in
    // fate_at.
    const bool alive = r.fate == Fate::kAlive;
    creatures[r.name] = {
        {"state", FateState(r.fate)},
        {"how", alive ? ordered_json(nullptr) : ordered_json(FateHow(r.fate))},
        {"at", alive ? ordered_json(nullptr) : ordered_json(r.fate_at)},
        {"class", OrNull(r.class_path)},
        {"team", r.team},
        {"baby", r.baby},
        {"lays_eggs", r.lays_eggs},
        {"spawned_at", r.spawned_at},
        {"label", report.ClassLabel(r.class_id)},
        {"outcome", CullOutcomeKey(outcomes.Of(r))},
        {"why", TextOrNull(outcomes.Why(r))},
        {"checked_at", r.checked.at < 0 ? ordered_json(nullptr) : ordered_json(r.checked.at)}};
  }
  return creatures;
}

// The keys stay in this order whether the breakdown belongs to one class or to the totals.
ordered_json NotCulledJson(const NotCulled& n) {
  return {{"spared_by_ignore_dinos", n.by_ignore_dinos},
          {"not_a_target", n.not_a_target},
          {"gone", n.gone},
          {"not_checked", n.not_checked},
          {"unexplained", n.unexplained}};
}

// "spared" is the sum of the breakdown written under "not_culled".
ordered_json ClassJson(const ClassCount& count) {
  const ClassRecord& record = *count.record;
  return {{"class", OrNull(record.class_path)},
          {"blueprint", record.blueprint},
          {"spawned", count.spawned},
          {"culled_destroyed", count.culled_destroyed},
          {"culled_killed", count.culled_killed},
          {"spared", count.spared.total()},
          {"alive_at_end", count.alive},
          {"label", count.label},
          {"not_culled", NotCulledJson(count.spared)}};
}

// The reason key and text come from Outcomes, which judges the mating by what the record saw;
// eggs_in_range is null when no range could be read or the creature had no place.
ordered_json MatingJson(const MatingRecord& m, const Outcomes& outcomes) {
  const MatingReason reason = outcomes.ReasonOf(m);
  return {{"at", m.at},
          {"creature", TextOrNull(m.creature)},
          {"mate", TextOrNull(m.mate)},
          {"result", m.proceeded ? "proceeded" : "refused"},
          {"reason", reason.key},
          {"reason_text", reason.text},
          {"eggs_in_range", OrNull(m.eggs_in_range)}};
}

ordered_json MatingsJson(const Report& report, const Outcomes& outcomes) {
  ordered_json matings = ordered_json::array();
  for (const MatingRecord& m : report.matings) matings.push_back(MatingJson(m, outcomes));
  return matings;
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

// misuse_count repeats the length of the misuse list for tools that want only the number.
ordered_json AllocatorJson(const Report& report) {
  return {{"live_blocks_after_unload", report.audit.live_blocks},
          {"live_bytes_after_unload", report.audit.live_bytes},
          {"misuse", report.audit.allocator_misuse},
          {"misuse_count", report.audit.allocator_misuse.size()},
          {"game_member_misuse", report.audit.member_misuse}};
}

// chat, RCON and log counts are read straight from the report's vectors; the rest come from
// TotalsOf.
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
          {"timer_ticks", report.ticks},
          {"not_culled", NotCulledJson(t.spared)}};
}

}  // namespace

ordered_json ReportToJson(const Report& report) {
  // One Outcomes serves both the creature and the mating sections.
  const Outcomes outcomes(report);
  ordered_json j;
  j["scenario"] = report.scenario;
  j["description"] = report.description;
  j["start_time"] = report.start_time;
  j["until"] = report.until;
  j["timer_period"] = report.timer_period;
  j["plugin"] = PluginJson(report);
  j["configs"] = ConfigsJson(report);
  j["creatures"] = CreaturesJson(report, outcomes);
  j["classes"] = ArrayOf(CountByClass(report), ClassJson);
  j["matings"] = MatingsJson(report, outcomes);
  j["chat"] = ArrayOf(report.chat, ChatJson);
  j["rcon_replies"] = ArrayOf(report.rcon_replies, RconJson);
  j["commands"] = ArrayOf(report.commands, CommandJson);
  j["log"] = ArrayOf(report.log, LogJson);
  j["host_log"] = ArrayOf(report.host_log, LogJson);
  j["allocator"] = AllocatorJson(report);
  j["totals"] = TotalsJson(report);
  j["series"] = report.series.ToJson();
  j["timeline"] = ArrayOf(report.timeline, TimelineJson);
  // Rounded to the microsecond, so 1.23456789 s is written as 1.234568.
  j["wall_time_seconds"] = std::round(report.wall_seconds * 1e6) / 1e6;
  return j;
}

}  // namespace sim::report
