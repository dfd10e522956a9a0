#include "sim/report/report_summary.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/report/cleanup_text.h"
#include "sim/report/outcomes.h"
#include "sim/report/totals.h"
#include "sim/text/number_text.h"

namespace sim::report {

namespace {

// "[ 1,234 s]": a second of the run at the start of a line.
std::string Seconds(std::int64_t at) { return fmt::format("[{:>6} s]", text::WithThousands(at)); }

// The widest a column of names is padded to: a longer name (a mod's class told apart by many
// folders, a hostile creature name) runs on, and the column stays as wide as the common ones.
constexpr std::size_t kNameColumn = 32;

// `text` and spaces up to `width` bytes, so that the columns after it line up.
std::string Padded(std::string_view text, std::size_t width) {
  return std::string(text) + std::string(width - std::min(width, text.size()), ' ');
}

// A multi-line log message, its later lines indented under the first.
std::string Indented(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += std::string(13, ' ');
  }
  return out;
}

// Each line of `text`, without its line end; a line end at the very end starts no line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    visit(text.substr(start, end - start));
    start = end + 1;
  }
}

void PrintRun(const Report& report, std::ostream& out) {
  fmt::print(out, "== Tarnwick simulated server: {} ==\n", report.scenario);
  if (!report.description.empty()) fmt::print(out, "{}\n", report.description);
  fmt::print(out, "Server folder: {}{}\n", report.server_dir,
             report.server_dir_removed ? " (temporary, removed afterwards)" : "");
  fmt::print(out, "Simulated {} s from {}, host timer every {} s ({})\n",
             text::WithThousands(report.until), CalendarText(report.start_time),
             text::WithThousands(report.timer_period), CountText(report.ticks, "tick"));
}

void PrintPlugin(const Report& report, std::ostream& out) {
  const PluginOutcome plugin = PluginOutcomeOf(report);
  if (plugin.loaded) {
    fmt::print(out, "Plugin: loaded{}\n",
               report.unloaded_at
                   ? fmt::format(" and unloaded at {} s", text::WithThousands(*report.unloaded_at))
                   : "");
    if (plugin.config_problems) {
      out << "  with config problems: each setting they name fails where it is read (see Config "
             "files below)\n";
    }
    return;
  }
  fmt::print(out, "The plugin did not load: {}\n", report.plugin_headline);
  for (const LoadDetail& detail : plugin.load_failure) {
    fmt::print(out, "  {}: {}\n", detail.label, *detail.text);
  }
  out << "  (nothing below was culled or gated by Tarnwick)\n";
}

// Each config.json of the run with the plugin's verdict, its problems and the warnings, and where
// it stands with the plugin; the texts come later (PrintConfigTexts).
void PrintConfigs(const Report& report, std::ostream& out) {
  if (report.configs.empty()) return;
  out << "\nConfig files (config.json at start, after each change and at each \"tw.reload\"; "
         "their texts are under Config file texts below)\n";
  for (std::size_t i = 0; i < report.configs.size(); ++i) {
    const ConfigRecord& config = report.configs[i];
    const std::string standing = ConfigStanding(report, i);
    fmt::print(out, "  {} {}{}\n", Seconds(config.at), config.origin,
               standing.empty() ? "" : " (" + standing + ")");
    check::PrintConfigCheck(config.check, out, "      ");
  }
}

void PrintConfigTexts(const Report& report, std::ostream& out) {
  if (report.configs.empty()) return;
  out << "\nConfig file texts\n";
  for (const ConfigRecord& config : report.configs) {
    fmt::print(out, "  {} {}\n", Seconds(config.at), config.origin);
    if (!config.text) {
      out << "      (no file)\n";
      continue;
    }
    ForEachLine(*config.text,
                [&out](std::string_view line) { fmt::print(out, "      | {}\n", line); });
  }
}

void PrintTimeline(const Report& report, std::ostream& out) {
  out << "\nWhat happened\n";
  for (const TimelineEntry& e : report.timeline) {
    fmt::print(out, "  {} {}\n", Seconds(e.at), e.text);
  }
}

void PrintCreatures(const Report& report, const ReportTotals& totals, const Outcomes& outcomes,
                    std::ostream& out) {
  if (totals.named > 0) {
    out << "\nCreatures\n";
    std::size_t width = 4;
    for (const CreatureRecord& r : report.creatures) {
      if (!r.populated) width = std::clamp(r.name.size(), width, kNameColumn);
    }
    for (const CreatureRecord& r : report.creatures) {
      if (r.populated) continue;
      const std::string why = outcomes.Why(r);
      fmt::print(out, "  {}  {} {}{}  ({})\n", Padded(r.name, width), Padded(FateState(r.fate), 9),
                 FateText(r), why.empty() ? "" : "; " + why, DescribeCreature(report, r));
    }
  }
  if (totals.populated > 0) {
    fmt::print(out, "\nGenerated population: {} ({}); {} culled by Tarnwick, {} alive at the end\n",
               CountText(totals.populated, "creature"),
               CountText(totals.populated_babies, "baby", "babies"),
               NumberText(totals.populated_culled), NumberText(totals.populated_alive));
  }
}

// "not culled 2: spared by IgnoreDinos 0, not a target (tamed or adult) 2": the reasons the
// simulator can show, the rarer ones only when they occur.
std::string NotCulledText(const NotCulled& n) {
  std::string text = fmt::format(
      "not culled {}: spared by IgnoreDinos {}, not a target (tamed or "
      "adult) {}",
      NumberText(n.total()), NumberText(n.by_ignore_dinos), NumberText(n.not_a_target));
  if (n.gone) text += ", dead or gone before a check found it " + NumberText(n.gone);
  if (n.not_checked) text += ", no check by the end " + NumberText(n.not_checked);
  if (n.unexplained)
    text += ", for a reason not shown (see the plugin log) " + NumberText(n.unexplained);
  return text;
}

void PrintClasses(const Report& report, std::ostream& out) {
  const std::vector<ClassCount> counts = CountByClass(report);
  if (counts.empty()) return;
  out << "\nCreatures per class (to spare a class, an IgnoreDinos entry must hold the path shown "
         "under it, exactly)\n";
  std::size_t width = 0;
  for (const ClassCount& c : counts) width = std::clamp(c.label.size(), width, kNameColumn);
  const std::string under(width, ' ');
  for (const ClassCount& c : counts) {
    fmt::print(out, "  {}  spawned {}, culled {} (destroy {}, kill {}), alive at the end {}\n",
               Padded(c.label, width), NumberText(c.spawned),
               NumberText(c.culled_destroyed + c.culled_killed), NumberText(c.culled_destroyed),
               NumberText(c.culled_killed), NumberText(c.alive));
    if (c.spared.total() > 0) fmt::print(out, "  {}  {}\n", under, NotCulledText(c.spared));
    fmt::print(
        out, "  {}  {}\n", under,
        c.record->class_path ? c.record->blueprint : "(no class: the plugin builds an empty path)");
  }
}

void PrintMatings(const Report& report, const Outcomes& outcomes, std::ostream& out) {
  if (report.matings.empty()) return;
  out << "\nMatings\n";
  for (const MatingRecord& m : report.matings) {
    fmt::print(out, "  {} {} + {}: {}: {}\n", Seconds(m.at),
               m.creature.empty() ? "(none)" : m.creature, m.mate.empty() ? "(none)" : m.mate,
               m.proceeded ? "proceeded" : "REFUSED by Tarnwick", outcomes.ReasonOf(m).text);
  }
}

// The plugin's replies, chat and RCON, in the order of the run (the commands are in the
// timeline).
void PrintReplies(const Report& report, std::ostream& out) {
  if (report.chat.empty() && report.rcon_replies.empty()) return;
  out << "\nReplies\n";
  for (const Exchange& e : ExchangesOf(report)) {
    if (e.chat) {
      fmt::print(out, "  {} chat to {} ({}): {}\n", Seconds(e.at), e.chat->player,
                 ColorName(e.chat->color), e.chat->text);
    } else if (e.rcon) {
      fmt::print(out, "  {} RCON reply to request {}: {}\n", Seconds(e.at), e.rcon->id,
                 e.rcon->body);
    }
  }
}

void PrintLog(const char* heading, const std::vector<LogRecord>& lines, std::ostream& out) {
  fmt::print(out, "\n{} ({})\n", heading, CountText(lines.size(), "line"));
  for (const LogRecord& line : lines) {
    fmt::print(out, "  {} {}\n", Seconds(line.at), Indented(line.written));
  }
}

// The totals on one line, each row's phrase in its summary place.
void PrintTotals(const Report& report, const ReportTotals& t, std::ostream& out) {
  const std::span<const TotalsRow> rows = TotalsRows();
  std::vector<std::string> phrases(rows.size());
  for (const TotalsRow& row : rows) phrases.at(row.summary_place) = row.phrase(t);
  fmt::print(out, "\nTotals: {}\n", fmt::join(phrases, "; "));
  fmt::print(out, "Wall time: {:.3f} s\n", report.wall_seconds);
}

}  // namespace

void PrintSummary(const Report& report, std::ostream& out) {
  const ReportTotals totals = TotalsOf(report);
  const Outcomes outcomes(report);
  PrintRun(report, out);
  PrintPlugin(report, out);
  PrintConfigs(report, out);
  PrintTimeline(report, out);
  PrintCreatures(report, totals, outcomes, out);
  PrintClasses(report, out);
  PrintMatings(report, outcomes, out);
  PrintReplies(report, out);
  PrintConfigTexts(report, out);
  PrintLog("Plugin log", report.log, out);
  if (!report.host_log.empty()) PrintLog("Host log", report.host_log, out);
  out << "\n";
  PrintCleanUp(report.audit, out);
  PrintTotals(report, totals, out);
}

}  // namespace sim::report
