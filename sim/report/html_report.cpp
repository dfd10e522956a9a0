#include "sim/report/html_report.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "sim/game/facts.h"
#include "sim/report/html_text.h"
#include "sim/report/report.h"
#include "sim/report/svg_chart.h"

namespace sim::server {

namespace {

using nlohmann::ordered_json;

constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 0 auto; max-width: 1000px; padding: 12px 20px 40px;
       color: #222; line-height: 1.4; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
h3 { font-size: 1em; margin-bottom: 0.3em; }
.note { color: #555; }
.status { padding: 8px 12px; border-radius: 4px; }
.ok { background: #e6f4ea; border: 1px solid #9cd3ad; }
.bad { background: #fdecea; border: 1px solid #f1a29b; }
.warn { background: #fff6e0; border: 1px solid #f0cf7c; }
table { border-collapse: collapse; margin: 6px 0; }
th, td { border: 1px solid #ccc; padding: 3px 7px; text-align: left; vertical-align: top; }
#classes { width: 100%; }
#classes .class { font-weight: bold; }
th { background: #f3f3f3; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
code, pre, .text { font-family: monospace; font-size: 0.92em; }
.text, .prose { white-space: pre-wrap; overflow-wrap: break-word; }
.text, .prose, td, dd, li, pre, #scenario { unicode-bidi: isolate; }
pre { background: #f7f7f7; border: 1px solid #ddd; padding: 6px 8px; overflow-x: auto; }
.wide { overflow-x: auto; }
figure { margin: 0; }
@media (max-width: 640px) {
  body { padding: 10px 14px 40px; }
  th, td { padding: 3px 5px; }
}
dl.totals { display: grid; grid-template-columns: max-content auto; gap: 2px 16px; }
dl.totals dt { color: #555; }
dl.totals dd { margin: 0; font-variant-numeric: tabular-nums; }
)";

std::string Text(const ordered_json& value) {
  if (value.is_null()) return "";
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::optional<std::string> OptionalText(const ordered_json& value) {
  if (value.is_null()) return std::nullopt;
  return Text(value);
}

std::string Number(const ordered_json& value) { return WithThousands(value.get<std::int64_t>()); }

// A count of things: "1 line", "2,000 lines".
std::string Count(const ordered_json& value, const char* noun) {
  return Counted(value.get<std::int64_t>(), noun);
}

// A second of the run as "123 s (0:02:03)".
std::string Second(const ordered_json& value) {
  const std::int64_t at = value.get<std::int64_t>();
  return WithThousands(at) + " s (" + RunTime(at, true) + ")";
}

std::string Cell(const std::string& text, const char* cls = nullptr) {
  return std::string("<td") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">" +
         EscapeHtml(text) + "</td>";
}

// A cell of outside text that may hold paths (blueprints, files): they wrap at / and . only.
std::string TextCell(const std::string& text, const char* cls) {
  return std::string("<td class=\"") + cls + "\">" + EscapeHtmlWrappingPaths(text) + "</td>";
}

std::string NumberCell(const ordered_json& value) {
  return Cell(value.is_null() ? "" : Number(value), "n");
}

// "minute", "5 minutes", "hour", "2 days": the length of a bucket in words.
std::string PerStep(std::int64_t step) {
  const auto words = [](std::int64_t n, const char* unit) {
    return n == 1 ? std::string(unit) : Counted(n, unit);
  };
  if (step % 86400 == 0) return words(step / 86400, "day");
  if (step % 3600 == 0) return words(step / 3600, "hour");
  return words(step / 60, "minute");
}

std::vector<std::int64_t> Values(const ordered_json& series) {
  return series.get<std::vector<std::int64_t>>();
}

class Page {
 public:
  explicit Page(const ordered_json& report) : r_(report) {}

  std::string Html() {
    const std::string scenario = Text(r_.at("scenario"));
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>Tarnwick: " << EscapeHtml(scenario) << "</title>\n<style>" << kStyle
         << ChartStyle() << "</style>\n</head>\n<body>\n";
    Heading(scenario);
    Plugin();
    Totals();
    Charts();
    Classes();
    Configs();
    CommandsAndReplies();
    Creatures();
    Timeline();
    Log("log", "Plugin log", r_.at("log"), "The plugin wrote no log line.");
    if (!r_.at("host_log").empty()) {
      Log("host-log", "Host log", r_.at("host_log"), "");
    }
    CleanUp();
    out_ << "</body>\n</html>\n";
    return out_.str();
  }

 private:
  void Heading(const std::string& scenario) {
    out_ << "<header>\n<h1>Tarnwick scenario: <span id=\"scenario\">"
         << EscapeHtmlWrappingPaths(scenario) << "</span></h1>\n";
    const std::string description = Text(r_.at("description"));
    if (!description.empty()) {
      out_ << "<p id=\"description\" class=\"prose\">" << EscapeHtml(description) << "</p>\n";
    }
    const std::int64_t until = r_.at("until").get<std::int64_t>();
    out_ << "<p class=\"note\">Simulated " << WithThousands(until) << " s (" << RunTime(until, true)
         << ") from " << EscapeHtml(CalendarText(r_.at("start_time").get<std::int64_t>()))
         << ", host timer every " << Number(r_.at("timer_period")) << " s ("
         << Count(r_.at("totals").at("timer_ticks"), "tick") << ").</p>\n</header>\n";
  }

  void Plugin() {
    const ordered_json& plugin = r_.at("plugin");
    if (plugin.at("loaded").get<bool>()) {
      out_ << "<section id=\"plugin\" class=\"status ok\"><strong>Plugin loaded</strong>";
      if (!plugin.at("unloaded_at").is_null()) {
        out_ << ", unloaded at " << EscapeHtml(Second(plugin.at("unloaded_at")));
      }
      out_ << ".";
      const ordered_json& configs = r_.at("configs");
      if (!configs.empty() && Text(configs.front().at("verdict")) == "refused") {
        out_ << " With config problems: each setting they name fails where it is read (see "
                "<a href=\"#configs\">Config files</a>).";
      }
    } else {
      out_ << "<section id=\"plugin\" class=\"status bad\"><strong>The plugin did not load: "
           << EscapeHtmlWrappingPaths(Text(plugin.at("headline")))
           << "</strong><br>host: <span class=\"text\">"
           << EscapeHtmlWrappingPaths(Text(plugin.at("error"))) << "</span>";
      for (const ordered_json& line : plugin.at("load_log")) {
        out_ << "<br>plugin log: <span class=\"text\">" << EscapeHtmlWrappingPaths(Text(line))
             << "</span>";
      }
      out_ << "<br>Nothing below was culled or gated by Tarnwick.";
    }
    for (const ordered_json& line : plugin.at("left_behind")) {
      out_ << "<br>Left behind at unload: <span class=\"text\">"
           << EscapeHtmlWrappingPaths(Text(line)) << "</span>";
    }
    out_ << "</section>\n";
  }

  void Totals() {
    const ordered_json& t = r_.at("totals");
    const std::pair<const char*, std::string> rows[] = {
        {"Creatures spawned", Number(t.at("creatures_spawned")) + " (" + Number(t.at("named")) +
                                  " named, " + Number(t.at("populated")) + " generated)"},
        {"Culled by Tarnwick", Number(t.at("culled_destroyed")) + " destroyed, " +
                                   Number(t.at("culled_killed")) + " killed"},
        {"Gone by the scenario", Number(t.at("died_by_scenario")) + " died, " +
                                     Number(t.at("destroyed_by_scenario")) + " removed"},
        {"Alive at the end",
         Number(t.at("alive")) + " (" + Number(t.at("alive_babies")) + " babies)"},
        {"Matings", Number(t.at("matings_proceeded")) + " proceeded, " +
                        Number(t.at("matings_refused")) + " refused by Tarnwick"},
    };
    out_ << "<h2>Totals</h2>\n<dl id=\"totals\" class=\"totals\">\n";
    for (const auto& [name, value] : rows) {
      out_ << "<dt>" << name << "</dt><dd>" << EscapeHtml(value) << "</dd>\n";
    }
    out_ << "</dl>\n";
  }

  void Charts() {
    const ordered_json& s = r_.at("series");
    const std::int64_t step = s.at("step_seconds").get<std::int64_t>();
    const std::string per = PerStep(step);
    Chart base;
    base.bucket_ends = Values(s.at("bucket_ends"));

    Figure(MakeChart(base, Chart::Kind::kLines, "chart-alive", "Creatures alive", "creatures",
                     "no creature alive in this run", s.at("alive"),
                     {{"wild_babies", "wild babies", "#D55E00"},
                      {"wild_adults", "wild adults", "#E69F00"},
                      {"tamed", "tamed", "#0072B2"}}),
           "Creatures alive at the end of each " + per +
               ": wild (the cull team) babies and adults, and tamed creatures of any team.");
    Figure(MakeChart(base, Chart::Kind::kStackedBars, "chart-culls", "Culls per " + per,
                     "culls per " + per, "no cull in this run", s.at("culls"),
                     {{"destroy", "destroyed", "#D55E00"}, {"kill", "killed", "#56B4E9"}}),
           "Creatures culled by Tarnwick in each " + per +
               ": removed from the world (destroy) or killed, the body left (kill).");
    Figure(MakeChart(base, Chart::Kind::kStackedBars, "chart-matings", "Matings per " + per,
                     "matings per " + per, "no mating in this run", s.at("matings"),
                     {{"proceeded", "proceeded", "#009E73"}, {"refused", "refused", "#CC79A7"}}),
           "Matings of each " + per +
               " that proceeded, or that Tarnwick refused for the eggs lying nearby.");
  }

  struct SeriesStyle {
    const char* key;  // in the report's group
    const char* label;
    const char* colour;
  };

  // A chart of one group of the report's series.
  static Chart MakeChart(const Chart& base, Chart::Kind kind, const char* id, std::string title,
                         std::string unit, const char* empty, const ordered_json& group,
                         std::initializer_list<SeriesStyle> styles) {
    Chart chart = base;
    chart.kind = kind;
    chart.id = id;
    chart.title = std::move(title);
    chart.value_unit = std::move(unit);
    chart.empty_text = empty;
    for (const SeriesStyle& style : styles) {
      chart.series.push_back({style.key, style.label, style.colour, Values(group.at(style.key))});
    }
    return chart;
  }

  void Figure(const Chart& chart, const std::string& caption) {
    out_ << "<h2>" << EscapeHtml(chart.title) << "</h2>\n<figure>\n"
         << ChartHtml(chart) << "<figcaption class=\"note\">" << EscapeHtml(caption)
         << " Hover over the chart for the values.</figcaption>\n</figure>\n";
  }

  void Classes() {
    out_ << "<h2>Creatures per class</h2>\n<p class=\"note\">To spare a class, an "
            "<code>IgnoreDinos</code> entry must hold its blueprint path, exactly. Spared: not "
            "culled by Tarnwick (alive at the end, or gone by the scenario).</p>\n";
    // The class and, under it, its path: the table stays narrow enough for a small window.
    out_ << "<div class=\"wide\"><table id=\"classes\">\n<thead><tr><th>Class and blueprint path "
            "(<code>IgnoreDinos</code> entry)</th><th>Spawned</th><th>Culled: destroy</th>"
            "<th>Culled: kill</th><th>Spared</th><th>Alive at the end</th></tr></thead>\n<tbody>\n";
    for (const ordered_json& c : r_.at("classes")) {
      const std::optional<std::string> path = OptionalText(c.at("class"));
      out_ << "<tr><td><span class=\"class\" title=\"" << EscapeHtml(path.value_or("")) << "\">"
           << EscapeHtml(ShortClass(path)) << "</span><br><span class=\"text path\">"
           << EscapeHtmlWrappingPaths(path ? Text(c.at("blueprint"))
                                           : "(no class: the plugin builds an empty path)")
           << "</span></td>" << NumberCell(c.at("spawned")) << NumberCell(c.at("culled_destroyed"))
           << NumberCell(c.at("culled_killed")) << NumberCell(c.at("spared"))
           << NumberCell(c.at("alive_at_end")) << "</tr>\n";
    }
    out_ << "</tbody>\n</table></div>\n";
  }

  void Configs() {
    out_ << "<h2 id=\"configs\">Config files</h2>\n<p class=\"note\">config.json at start, "
            "after each change and at each <code>tw.reload</code>. A changed file is in force "
            "once <code>tw.reload</code> takes it (see Commands and replies).</p>\n";
    for (const ordered_json& config : r_.at("configs")) {
      const std::string verdict = Text(config.at("verdict"));
      const bool accepted = verdict == "accepted";
      const bool warned = !config.at("warnings").empty();
      out_ << "<section class=\"config\">\n<h3>" << EscapeHtml(Second(config.at("at"))) << ": "
           << IsolatedHtml(Text(config.at("origin"))) << "</h3>\n<p class=\"status "
           << (accepted ? (warned ? "warn" : "ok") : "bad") << "\">Verdict: <strong>"
           << EscapeHtml(verdict) << "</strong>";
      if (const auto reason = OptionalText(config.at("reason"))) {
        out_ << ": <span class=\"text\">" << EscapeHtmlWrappingPaths(*reason) << "</span>";
      }
      out_ << "</p>\n";
      List("Problems the plugin's readers refuse", config.at("problems"));
      List("Warnings", config.at("warnings"));
      if (const auto text = OptionalText(config.at("text"))) {
        out_ << "<pre>" << EscapeHtml(*text) << "</pre>\n";
      } else {
        out_ << "<p class=\"note\">No file.</p>\n";
      }
      out_ << "</section>\n";
    }
  }

  void List(const char* heading, const ordered_json& items) {
    if (items.empty()) return;
    out_ << "<p>" << heading << ":</p>\n<ul>\n";
    for (const ordered_json& item : items) {
      out_ << "<li class=\"text\">" << EscapeHtmlWrappingPaths(Text(item)) << "</li>\n";
    }
    out_ << "</ul>\n";
  }

  void CommandsAndReplies() {
    struct Row {
      std::int64_t at;
      std::string what_html;  // ours, with the names in it isolated
      std::string text;
    };
    std::vector<Row> rows;
    for (const ordered_json& c : r_.at("commands")) {
      const auto player = OptionalText(c.at("player"));
      const std::string source = Text(c.at("source"));
      const std::string from = source == "rcon" ? "RCON"
                               : player         ? "console, player " + IsolatedHtml(*player)
                                                : "the server console";
      rows.push_back({c.at("at").get<std::int64_t>(),
                      "command from " + from + ": " + EscapeHtml(Text(c.at("result"))),
                      Text(c.at("command"))});
    }
    for (const ordered_json& line : r_.at("chat")) {
      rows.push_back({line.at("at").get<std::int64_t>(),
                      "chat reply to " + IsolatedHtml(Text(line.at("player"))) + " (" +
                          EscapeHtml(Text(line.at("colour"))) + ")",
                      Text(line.at("text"))});
    }
    for (const ordered_json& reply : r_.at("rcon_replies")) {
      rows.push_back({reply.at("at").get<std::int64_t>(),
                      "RCON reply to request " + EscapeHtml(Text(reply.at("id"))),
                      Text(reply.at("body"))});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.at < b.at; });
    out_ << "<h2>Commands and replies</h2>\n";
    if (rows.empty()) {
      out_ << "<p class=\"note\">No command was given.</p>\n";
      return;
    }
    out_ << "<div class=\"wide\"><table id=\"commands\">\n<thead><tr><th>Second</th><th>What</th>"
            "<th>Text</th></tr></thead>\n<tbody>\n";
    for (const Row& row : rows) {
      out_ << "<tr>" << Cell(WithThousands(row.at), "n") << "<td>" << row.what_html << "</td>"
           << TextCell(row.text, "text") << "</tr>\n";
    }
    out_ << "</tbody>\n</table></div>\n";
  }

  void Creatures() {
    const ordered_json& creatures = r_.at("creatures");
    if (creatures.empty()) return;
    out_ << "<h2>Named creatures</h2>\n<p class=\"note\">Team and age are the values at the end; "
            "generated creatures are counted in the totals and per class.</p>\n"
            "<div class=\"wide\"><table "
            "id=\"creatures\">\n<thead><tr><th>Name</th><th>Class</th><th>Age</th>"
            "<th>Team</th><th>Lays eggs</th><th>Spawned</th><th>State</th><th>How</th>"
            "<th>At</th></tr></thead>\n<tbody>\n";
    for (const auto& [name, c] : creatures.items()) {
      const std::int64_t team = c.at("team").get<std::int64_t>();
      out_ << "<tr>" << Cell(name, "text") << Cell(ShortClass(OptionalText(c.at("class"))))
           << Cell(c.at("baby").get<bool>() ? "baby" : "adult")
           << Cell(team == kWildTeam ? "wild" : std::to_string(team))
           << Cell(c.at("lays_eggs").get<bool>() ? "yes" : "no") << NumberCell(c.at("spawned_at"))
           << Cell(Text(c.at("state"))) << Cell(Text(c.at("how"))) << NumberCell(c.at("at"))
           << "</tr>\n";
    }
    out_ << "</tbody>\n</table></div>\n";
  }

  void Timeline() {
    out_ << "<h2>What happened</h2>\n<div class=\"wide\"><table id=\"timeline\">\n<thead><tr>"
            "<th>Second</th><th>Time</th><th>Event</th></tr></thead>\n<tbody>\n";
    for (const ordered_json& e : r_.at("timeline")) {
      const std::int64_t at = e.at("at").get<std::int64_t>();
      out_ << "<tr>" << Cell(WithThousands(at), "n") << Cell(RunTime(at, true), "n")
           << TextCell(Text(e.at("text")), "prose") << "</tr>\n";
    }
    out_ << "</tbody>\n</table></div>\n";
  }

  void Log(const char* id, const char* heading, const ordered_json& lines, const char* none) {
    out_ << "<h2>" << heading << " (" << Counted(static_cast<std::int64_t>(lines.size()), "line")
         << ")</h2>\n";
    if (lines.empty()) {
      out_ << "<p class=\"note\">" << none << "</p>\n";
      return;
    }
    out_ << "<div class=\"wide\"><table id=\"" << id
         << "\">\n<thead><tr><th>Second</th><th>Line</th></tr></thead>\n<tbody>\n";
    for (const ordered_json& line : lines) {
      out_ << "<tr>" << NumberCell(line.at("at")) << TextCell(Text(line.at("text")), "text")
           << "</tr>\n";
    }
    out_ << "</tbody>\n</table></div>\n";
  }

  // Whether the plugin cleaned up after itself: in an admin's words, then the game allocator's
  // account for developers.
  void CleanUp() {
    const ordered_json& a = r_.at("allocator");
    const std::int64_t blocks = a.at("live_blocks_after_unload").get<std::int64_t>();
    const ordered_json& misuse = a.at("misuse");
    const ordered_json& member_misuse = a.at("game_member_misuse");
    const ordered_json& left = r_.at("plugin").at("left_behind");
    std::vector<std::string> faults;
    if (blocks != 0) {
      faults.push_back(Counted(blocks, "block") + " of the game's memory (" +
                       Count(a.at("live_bytes_after_unload"), "byte") + ") never given back");
    }
    if (!misuse.empty()) {
      faults.push_back(Counted(static_cast<std::int64_t>(misuse.size()), "wrong use") +
                       " of the game's memory (freed twice, or not the game's)");
    }
    if (!member_misuse.empty()) {
      faults.push_back(Counted(static_cast<std::int64_t>(member_misuse.size()), "call") +
                       " into the game on a creature or item already gone");
    }
    if (!left.empty()) {
      faults.push_back(Counted(static_cast<std::int64_t>(left.size()), "registration") +
                       " left with the server (see the top of the page)");
    }
    out_ << "<h2>Clean-up at unload</h2>\n<p id=\"cleanup\" class=\"status "
         << (faults.empty() ? "ok" : "bad") << "\">";
    if (faults.empty()) {
      out_ << "<strong>Clean</strong>: the plugin gave back all the game's memory it used, misused "
              "none, and left nothing registered with the server.";
    } else {
      out_ << "<strong>NOT CLEAN</strong>: ";
      for (std::size_t i = 0; i < faults.size(); ++i) {
        out_ << (i ? "; " : "") << EscapeHtml(faults[i]);
      }
      out_ << ". On a live server this is lost memory or a crash waiting to happen.";
    }
    out_ << "</p>\n<h3>For developers</h3>\n<p id=\"allocator\" class=\"note\">The game "
            "allocator after unload: "
         << Count(a.at("live_blocks_after_unload"), "live block") << " ("
         << Count(a.at("live_bytes_after_unload"), "byte") << "), "
         << Count(a.at("misuse_count"), "misuse") << ", "
         << Counted(static_cast<std::int64_t>(member_misuse.size()), "game member misuse")
         << ".</p>\n";
    List("Misuse", misuse);
    List("Game member misuse", member_misuse);
  }

  const ordered_json& r_;
  std::ostringstream out_;
};

}  // namespace

std::string HtmlReport(const ordered_json& report) { return Page(report).Html(); }

}  // namespace sim::server
