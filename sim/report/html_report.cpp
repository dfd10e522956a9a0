/*
 * Builds the report as one self-contained HTML page. Page keeps a reference to the Report and
 * computes its totals and outcomes once, at construction. Html() then appends the sections in
 * reading order to out_ through Put and moves the finished string out. Text taken from the report
 * goes through EscapeHtml, EscapeHtmlWrappingPaths or IsolatedHtml before it reaches the markup,
 * while this file's own headings and labels are written as they are. Tables of class "cards" turn
 * into one box per row in a narrow window, and each cell's data-label then names its column.
 */
#include "sim/report/html_report.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/report/html_text.h"
#include "sim/report/outcomes.h"
#include "sim/report/svg_chart.h"
#include "sim/report/totals.h"

namespace sim::report {

namespace {

// The whole style sheet is inlined into the head together with ChartStyle(), so the page needs no
// other file. Below 640px wide, table.cards shows each row as a block, hides the headings and
// empty cells, and prints each cell's data-label in front of it. Its numbers sit inline, side by
// side.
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
pre { background: #f7f7f7; border: 1px solid #ddd; padding: 6px 8px; white-space: pre-wrap;
      overflow-wrap: anywhere; }
details > summary { cursor: pointer; color: #555; }
.config { margin: 10px 0; }
.config h3 { margin: 0 0 2px; }
.config p, .config ul { margin: 4px 0; }
.wide { overflow-x: auto; }
figure { margin: 0; }
@media (max-width: 640px) {
  body { padding: 10px 14px 40px; }
  th, td { padding: 3px 5px; }
  table.cards, table.cards tbody, table.cards tr, table.cards td { display: block; }
  table.cards thead { display: none; }
  table.cards tr { border: 1px solid #ccc; margin: 0 0 8px; padding: 4px 6px; }
  table.cards td { border: 0; padding: 1px 0; text-align: left; }
  table.cards td.n { display: inline-block; margin-right: 14px; }
  table.cards td[data-label]::before { content: attr(data-label) ": "; color: #555; }
  table.cards td.head { font-weight: bold; }
  table.cards td.head::before { content: none; }
  table.cards td:empty { display: none; }
}
dl.totals { display: grid; grid-template-columns: max-content auto; gap: 2px 16px; }
dl.totals dt { color: #555; }
dl.totals dd { margin: 0; font-variant-numeric: tabular-nums; }
)";

// A second of the run as "123 s (0:02:03)".
std::string Second(std::int64_t at) {
  // Callers escape the result: both the unload second and the config moments pass through
  // EscapeHtml.
  return fmt::format("{} s ({})", text::WithThousands(at), text::RunTime(at, true));
}

// `text` is escaped. `cls`, when given, goes into the class attribute unescaped, so callers pass
// only this file's own class names.
std::string Cell(std::string_view text, const char* cls = nullptr) {
  return fmt::format("<td{}>{}</td>", cls ? fmt::format(" class=\"{}\"", cls) : "",
                     EscapeHtml(text));
}

// A cell of outside text that may hold paths (blueprints, files): they wrap at / and . only.
std::string TextCell(std::string_view text, const char* cls) {
  return fmt::format("<td class=\"{}\">{}</td>", cls, EscapeHtmlWrappingPaths(text));
}

// A number in a column of numbers; none leaves the cell empty.
std::string NumberCell(std::optional<std::int64_t> value) {
  return Cell(value ? text::WithThousands(*value) : "", "n");
}

// A cell of a table that a narrow window shows as cards: each cell then says what it holds
// (`label`, the column's heading), since the headings are not shown.
std::string CardCell(const char* label, std::string_view html, const char* cls = nullptr) {
  // Unlike Cell, `html` is inserted as it is. Callers escape report text first or pass their own
  // markup, as the Result cell's <strong> does. `label` is also written unescaped, and callers
  // pass literal headings.
  return fmt::format("<td data-label=\"{}\"{}>{}</td>", label,
                     cls ? fmt::format(" class=\"{}\"", cls) : "", html);
}

std::string CardNumber(const char* label, std::size_t value) {
  // The label is the column heading, so a narrow window names each count in front of it.
  return CardCell(label, text::WithThousands(static_cast<std::int64_t>(value)), "n");
}

// "minute", "5 minutes", "hour", "2 days": the length of a bucket in words.
std::string PerStep(std::int64_t step) {
  // One of a unit is the bare word, so titles read "Culls per hour" rather than "Culls per 1
  // hour". Any other count goes through Counted.
  const auto words = [](std::int64_t n, const char* unit) {
    return n == 1 ? std::string(unit) : text::Counted(n, unit);
  };
  if (step % 86400 == 0) return words(step / 86400, "day");
  if (step % 3600 == 0) return words(step / 3600, "hour");
  // A step that is not a whole number of hours is counted in minutes by integer division. For
  // example, 300 gives 5 minutes, and 90 gives 1, so it reads "minute".
  return words(step / 60, "minute");
}

// What a command or a reply was, as the page's markup with the names in it isolated, and the
// text it carried.
std::pair<std::string, const std::string*> ExchangeText(const Exchange& e) {
  // The first element is markup ready for a cell. The second points at the raw text held in the
  // record, so it lives as long as the report does, and the caller escapes it.
  if (const CommandRecord* c = e.command) {
    // Player names go through IsolatedHtml and the result through EscapeHtml. An empty player
    // means the server console.
    const std::string from = c->source == "rcon"  ? "RCON"
                             : !c->player.empty() ? "console, player " + IsolatedHtml(c->player)
                                                  : "the server console";
    return {fmt::format("command from {}: {}", from, EscapeHtml(c->result)), &c->command};
  }
  if (const ChatRecord* chat = e.chat) {
    return {fmt::format("chat reply to {} ({})", IsolatedHtml(chat->player),
                        EscapeHtml(ColorName(chat->color))),
            &chat->text};
  }
  // With neither a command nor a chat set, the exchange is read as an RCON reply, and e.rcon is
  // dereferenced without a check.
  return {fmt::format("RCON reply to request {}", e.rcon->id), &e.rcon->body};
}

// What an unclean unload holds against the plugin, in an admin's words.
std::vector<std::string> UnloadFaults(const Report& r) {
  // Each nonempty part of the audit adds one phrase in an admin's words. CleanUp escapes the
  // phrases and joins them with "; ". For example, leaked blocks plus one leftover registration
  // give two phrases.
  std::vector<std::string> faults;
  if (r.audit.live_blocks != 0) {
    faults.push_back(fmt::format("{} of the game's memory ({}) never given back",
                                 CountText(r.audit.live_blocks, "block"),
                                 CountText(r.audit.live_bytes, "byte")));
  }
  if (!r.audit.allocator_misuse.empty()) {
    faults.push_back(CountText(r.audit.allocator_misuse.size(), "wrong use") +
                     " of the game's memory (freed twice, or not the game's)");
  }
  if (!r.audit.member_misuse.empty()) {
    faults.push_back(CountText(r.audit.member_misuse.size(), "call") +
                     " into the game on a creature or item already gone");
  }
  if (!r.audit.leftovers.empty()) {
    faults.push_back(CountText(r.audit.leftovers.size(), "registration") +
                     " left with the server (see the top of the page)");
  }
  return faults;
}

class Page {
 public:
  // r_ is a reference, so the Report must outlive the Page. HtmlReport keeps a Page only for the
  // one call.
  explicit Page(const Report& report) : r_(report), totals_(TotalsOf(report)), outcomes_(report) {}

  // out_ is moved away at the end, so a Page is meant to give its page from a single call. The
  // Plugin section links forward to the Config files section through #configs.
  std::string Html() {
    // kStyle and ChartStyle() are passed as arguments rather than placed in the format string, so
    // their CSS braces are not read as fmt fields. The Content-Security-Policy allows inline style
    // only, so the page runs no script and loads nothing.
    Put("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Tarnwick: {}</title>\n<style>{}{}</style>\n</head>\n<body>\n",
        EscapeHtml(r_.scenario), kStyle, ChartStyle());
    Heading();
    Plugin();
    Configs();
    Totals();
    Charts();
    Classes();
    Matings();
    CommandsAndReplies();
    Creatures();
    Timeline();
    Log("log", "Plugin log", r_.log, "The plugin wrote no log line.");
    // The plugin log always gets a section, with a note when it is empty. The host log appears
    // only when it has lines.
    if (!r_.host_log.empty()) Log("host-log", "Host log", r_.host_log, "");
    CleanUp();
    out_ += "</body>\n</html>\n";
    return std::move(out_);
  }

 private:
  // fmt checks the format string at compile time. Any literal brace written here must be doubled.
  template <typename... Args>
  void Put(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out_), format, std::forward<Args>(args)...);
  }

  void Heading() {
    // The scenario may be a file path, so it is escaped to wrap at separators.
    Put("<header>\n<h1>Tarnwick scenario: <span id=\"scenario\">{}</span></h1>\n",
        EscapeHtmlWrappingPaths(r_.scenario));
    if (!r_.description.empty()) {
      Put("<p id=\"description\" class=\"prose\">{}</p>\n", EscapeHtml(r_.description));
    }
    Put("<p class=\"note\">Simulated {} s ({}) from {}, host timer every {} s ({}).</p>\n"
        "</header>\n",
        text::WithThousands(r_.until), text::RunTime(r_.until, true),
        EscapeHtml(CalendarText(r_.start_time)), text::WithThousands(r_.timer_period),
        CountText(r_.ticks, "tick"));
  }

  void Plugin() {
    // A loaded plugin gives a green box, with the unload second when there is one. A failed load
    // gives a red box with the headline and each load detail. Leftover registrations are added in
    // both cases, before the box closes.
    const PluginOutcome plugin = PluginOutcomeOf(r_);
    if (plugin.loaded) {
      out_ += "<section id=\"plugin\" class=\"status ok\"><strong>Plugin loaded</strong>";
      if (r_.unloaded_at) Put(", unloaded at {}", EscapeHtml(Second(*r_.unloaded_at)));
      out_ += ".";
      if (plugin.config_problems) {
        out_ +=
            " With config problems: each setting they name fails where it is read (see "
            "<a href=\"#configs\">Config files</a>).";
      }
    } else {
      Put("<section id=\"plugin\" class=\"status bad\"><strong>The plugin did not load: "
          "{}</strong>",
          EscapeHtmlWrappingPaths(r_.plugin_headline));
      for (const LoadDetail& detail : plugin.load_failure) {
        Put("<br>{}: <span class=\"text\">{}</span>", detail.label,
            EscapeHtmlWrappingPaths(*detail.text));
      }
      out_ += "<br>Nothing below was culled or gated by Tarnwick.";
    }
    for (const std::string& line : r_.audit.leftovers) {
      Put("<br>Left behind at unload: <span class=\"text\">{}</span>",
          EscapeHtmlWrappingPaths(line));
    }
    out_ += "</section>\n";
  }

  void Totals() {
    out_ += "<h2>Totals</h2>\n<dl id=\"totals\" class=\"totals\">\n";
    // The row label is written as it is, and only the value computed from totals_ is escaped.
    for (const TotalsRow& row : TotalsRows()) {
      Put("<dt>{}</dt><dd>{}</dd>\n", row.label, EscapeHtml(row.value(totals_)));
    }
    out_ += "</dl>\n";
  }

  // One line or stack of bars in a chart: which series it draws, its legend label and its colour.
  struct SeriesStyle {
    Series series;
    const char* label;
    const char* colour;
  };

  // A chart of some of the report's series.
  Chart MakeChart(Chart::Kind kind, const char* id, std::string title, std::string unit,
                  const char* empty, std::initializer_list<SeriesStyle> styles) const {
    Chart chart;
    chart.kind = kind;
    chart.id = id;
    chart.title = std::move(title);
    chart.value_unit = std::move(unit);
    chart.empty_text = empty;
    // Every series shares the same bucket ends, so its values line up bucket by bucket.
    chart.bucket_ends = r_.series.BucketEnds();
    for (const SeriesStyle& style : styles) {
      chart.series.push_back(
          {SeriesKey(style.series), style.label, style.colour, r_.series.Values(style.series)});
    }
    return chart;
  }

  void Charts() {
    // The bucket length names the unit of both bar charts. With a step of 3600, the titles read
    // "Culls per hour" and "Matings per hour".
    const std::string per = PerStep(r_.series.step());
    Figure(MakeChart(Chart::Kind::kLines, "chart-alive", "Creatures alive", "creatures",
                     "no creature alive in this run",
                     {{Series::kWildBabies, "wild babies", "#D55E00"},
                      {Series::kWildAdults, "wild adults", "#E69F00"},
                      {Series::kTamed, "tamed", "#0072B2"}}),
           fmt::format("Creatures alive at the end of each {}: wild (the cull team) babies and "
                       "adults, and tamed creatures of any team.",
                       per));
    Figure(MakeChart(Chart::Kind::kStackedBars, "chart-culls", "Culls per " + per,
                     "culls per " + per, "no cull in this run",
                     {{Series::kCullsDestroy, "destroyed", "#D55E00"},
                      {Series::kCullsKill, "killed", "#56B4E9"}}),
           fmt::format("Creatures culled by Tarnwick in each {}: removed from the world (destroy) "
                       "or killed, the body left (kill).",
                       per));
    Figure(MakeChart(Chart::Kind::kStackedBars, "chart-matings", "Matings per " + per,
                     "matings per " + per, "no mating in this run",
                     {{Series::kMatingsProceeded, "proceeded", "#009E73"},
                      {Series::kMatingsRefused, "refused", "#CC79A7"}}),
           fmt::format("Matings of each {} that proceeded, or that Tarnwick refused for the eggs "
                       "lying nearby.",
                       per));
  }

  void Figure(const Chart& chart, const std::string& caption) {
    // The title and caption are escaped, and ChartHtml's markup goes in as it is.
    Put("<h2>{}</h2>\n<figure>\n{}<figcaption class=\"note\">{} Hover over the chart for the "
        "values.</figcaption>\n</figure>\n",
        EscapeHtml(chart.title), ChartHtml(chart), EscapeHtml(caption));
  }

  // The columns of the per-class table beyond the class: a heading and its count. The rarer
  // reasons for a creature not culled get a column only when some class has one.
  struct ClassColumn {
    const char* heading;
    // A plain function pointer, which each captureless lambda below converts to.
    std::size_t (*count)(const ClassCount&);
  };

  // The five common columns always appear, and "Alive at the end" always comes last. Each rare
  // column is added in its fixed order as soon as one class has a nonzero count for it. So if a
  // single class had a creature gone before a check, the table gains that one column, and every
  // other class shows 0 in it.
  static std::vector<ClassColumn> ClassColumns(const std::vector<ClassCount>& counts) {
    std::vector<ClassColumn> columns = {
        {"Spawned", [](const ClassCount& c) { return c.spawned; }},
        {"Culled: destroy", [](const ClassCount& c) { return c.culled_destroyed; }},
        {"Culled: kill", [](const ClassCount& c) { return c.culled_killed; }},
        {"Spared by IgnoreDinos", [](const ClassCount& c) { return c.spared.by_ignore_dinos; }},
        {"Not a target (tamed or adult)",
         [](const ClassCount& c) { return c.spared.not_a_target; }},
    };
    const std::vector<ClassColumn> rare = {
        {"Dead or gone before a check", [](const ClassCount& c) { return c.spared.gone; }},
        {"Not checked by the end", [](const ClassCount& c) { return c.spared.not_checked; }},
        {"Not culled, reason not shown", [](const ClassCount& c) { return c.spared.unexplained; }},
    };
    for (const ClassColumn& column : rare) {
      for (const ClassCount& c : counts) {
        if (column.count(c) == 0) continue;
        columns.push_back(column);
        break;
      }
    }
    columns.push_back({"Alive at the end", [](const ClassCount& c) { return c.alive; }});
    return columns;
  }

  void Classes() {
    out_ +=
        "<h2>Creatures per class</h2>\n<p class=\"note\">To spare a class, an "
        "<code>IgnoreDinos</code> entry must hold its blueprint path, exactly. A creature not "
        "culled is counted by what its last cull check found: wild with its class in "
        "<code>IgnoreDinos</code> (spared by IgnoreDinos), or tamed, or an adult while "
        "<code>KillEvenIfAdultDino</code> was false (not a target); or dead or gone before a "
        "check found it, or not checked by the end of the run.</p>\n";
    // The headings and the cells come from the same columns vector, so each count stays under its
    // own heading.
    const std::vector<ClassCount> counts = CountByClass(r_);
    const std::vector<ClassColumn> columns = ClassColumns(counts);
    // The class and, under it, its path: the table stays narrow enough for a small window.
    out_ +=
        "<table id=\"classes\" class=\"cards\">\n<thead><tr><th>Class and blueprint path "
        "(<code>IgnoreDinos</code> entry)</th>";
    for (const ClassColumn& column : columns) Put("<th>{}</th>", column.heading);
    out_ += "</tr></thead>\n<tbody>\n";
    for (const ClassCount& c : counts) {
      // A class without a path gets an empty title and, in place of a blueprint, a note on why.
      const std::optional<std::string>& path = c.record->class_path;
      Put("<tr><td><span class=\"class\" title=\"{}\">{}</span><br><span class=\"text path\">{}"
          "</span></td>",
          EscapeHtml(path.value_or("")), EscapeHtml(c.label),
          EscapeHtmlWrappingPaths(path ? c.record->blueprint
                                       : "(no class: the plugin builds an empty path)"));
      for (const ClassColumn& column : columns) {
        out_ += CardNumber(column.heading, column.count(c));
      }
      out_ += "</tr>\n";
    }
    out_ += "</tbody>\n</table>\n";
  }

  void Matings() {
    if (r_.matings.empty()) return;
    out_ +=
        "<h2>Matings</h2>\n<p class=\"note\">Each mating the game was about to carry out: "
        "whether it proceeded (the game&#39;s DoMate ran) or Tarnwick refused it, and what the "
        "world and the config in force showed then.</p>\n"
        "<table id=\"matings\" class=\"cards\">\n<thead><tr><th>Second</th><th>Creatures</th>"
        "<th>Result</th><th>What the world showed</th></tr></thead>\n<tbody>\n";
    // Names are isolated, and an empty name shows as "(none)". The Result cell carries markup of
    // its own and is not escaped, while the reason from outcomes_ is escaped.
    for (const MatingRecord& m : r_.matings) {
      const std::string pair =
          fmt::format("{} + {}", m.creature.empty() ? "(none)" : IsolatedHtml(m.creature),
                      m.mate.empty() ? "(none)" : IsolatedHtml(m.mate));
      Put("<tr>{}{}{}{}</tr>\n", CardCell("Second", text::WithThousands(m.at), "n"),
          CardCell("Creatures", pair),
          CardCell("Result", m.proceeded ? "proceeded" : "<strong>refused by Tarnwick</strong>"),
          CardCell("What the world showed", EscapeHtml(outcomes_.ReasonOf(m).text), "prose"));
    }
    out_ += "</tbody>\n</table>\n";
  }

  void Configs() {
    out_ +=
        "<h2 id=\"configs\">Config files</h2>\n<p class=\"note\">config.json at start, "
        "after each change and at each <code>tw.reload</code>, with the plugin&#39;s verdict. "
        "A changed file is in force once <code>tw.reload</code> takes it (see Commands and "
        "replies).</p>\n";
    // Config takes the index rather than the record, because ConfigStanding needs the file's
    // position among the configs.
    for (std::size_t i = 0; i < r_.configs.size(); ++i) Config(i);
  }

  void Config(std::size_t index) {
    const ConfigRecord& config = r_.configs[index];
    const check::ConfigCheck& check = config.check;
    // Any verdict other than accepted is bad. An accepted file with warnings is warn, and one
    // without warnings is ok.
    const char* status = check.verdict != check::ConfigCheck::Verdict::kAccepted ? "bad"
                         : check.warnings.empty()                                ? "ok"
                                                                                 : "warn";
    // When the standing is not empty, it is shown in brackets after the origin.
    const std::string standing = ConfigStanding(r_, index);
    // The moment, where the file came from and where it stands, and the verdict: one box.
    Put("<section class=\"config\">\n<div class=\"status {}\"><h3>{}: {}{}</h3>Verdict: "
        "<strong>{}</strong>",
        status, EscapeHtml(Second(config.at)), IsolatedHtml(config.origin),
        standing.empty() ? "" : " (" + EscapeHtml(standing) + ")",
        EscapeHtml(check::VerdictName(check.verdict)));
    // The reason, the problems and the warnings each appear only when present, since List writes
    // nothing for an empty vector.
    if (!check.reason.empty()) {
      Put(": <span class=\"text\">{}</span>", EscapeHtmlWrappingPaths(check.reason));
    }
    out_ += "</div>\n";
    List("Problems the plugin's readers refuse", check.problems);
    List("Warnings", check.warnings);
    // With no text there was no file at that moment. When there is text, it sits inside a closed
    // details element.
    if (config.text) {
      Put("<details><summary>The file as written</summary><pre>{}</pre>\n</details>\n",
          EscapeHtml(*config.text));
    } else {
      out_ += "<p class=\"note\">No file.</p>\n";
    }
    out_ += "</section>\n";
  }

  void List(const char* heading, const std::vector<std::string>& items) {
    if (items.empty()) return;
    Put("<p>{}:</p>\n<ul>\n", heading);
    for (const std::string& item : items) {
      Put("<li class=\"text\">{}</li>\n", EscapeHtmlWrappingPaths(item));
    }
    out_ += "</ul>\n";
  }

  void CommandsAndReplies() {
    // Commands and replies come in one list. The table sits in a .wide div, so long text scrolls
    // sideways rather than widening the page.
    const std::vector<Exchange> exchanges = ExchangesOf(r_);
    out_ += "<h2>Commands and replies</h2>\n";
    if (exchanges.empty()) {
      out_ += "<p class=\"note\">No command was given.</p>\n";
      return;
    }
    out_ +=
        "<div class=\"wide\"><table id=\"commands\">\n<thead><tr><th>Second</th><th>What</th>"
        "<th>Text</th></tr></thead>\n<tbody>\n";
    for (const Exchange& e : exchanges) {
      // what_html is already markup, and text is raw, so TextCell escapes it.
      const auto [what_html, text] = ExchangeText(e);
      Put("<tr>{}<td>{}</td>{}</tr>\n", NumberCell(e.at), what_html, TextCell(*text, "text"));
    }
    out_ += "</tbody>\n</table></div>\n";
  }

  void Creatures() {
    // With no named creature the section is left out entirely. Records with `populated` set are
    // skipped below, and the note tells the reader that those appear only in the totals and per
    // class.
    if (totals_.named == 0) return;
    out_ +=
        "<h2>Named creatures</h2>\n<p class=\"note\">Age, team and eggs are as they were at "
        "the end; generated creatures are counted in the totals and per class.</p>\n"
        "<table id=\"creatures\" class=\"cards\">\n<thead><tr><th>Name</th><th>Class</th>"
        "<th>Spawned</th><th>At the end</th><th>Fate</th><th>Why not culled</th></tr></thead>\n"
        "<tbody>\n";
    for (const CreatureRecord& c : r_.creatures) {
      if (c.populated) continue;
      // An alive creature's fate is plain text. Any other fate has its state in bold ahead of the
      // text.
      const std::string fate =
          c.fate == Fate::kAlive
              ? EscapeHtml(FateText(c))
              : fmt::format("<strong>{}</strong>: {}", FateState(c.fate), EscapeHtml(FateText(c)));
      Put("<tr>{}{}{}{}{}{}</tr>\n", CardCell("Name", EscapeHtml(c.name), "text head"),
          CardCell("Class", EscapeHtml(r_.ClassLabel(c.class_id))),
          CardCell("Spawned", text::WithThousands(c.spawned_at) + " s"),
          CardCell("At the end", EscapeHtml(DescribeState(c))), CardCell("Fate", fate),
          CardCell("Why not culled", EscapeHtml(outcomes_.Why(c)), "prose"));
    }
    out_ += "</tbody>\n</table>\n";
  }

  void Timeline() {
    out_ +=
        "<h2>What happened</h2>\n<div class=\"wide\"><table id=\"timeline\">\n<thead><tr>"
        "<th>Second</th><th>Time</th><th>Event</th></tr></thead>\n<tbody>\n";
    for (const TimelineEntry& e : r_.timeline) {
      // Each entry shows its second both as a number and as run time.
      Put("<tr>{}{}{}</tr>\n", NumberCell(e.at), Cell(text::RunTime(e.at, true), "n"),
          TextCell(e.text, "prose"));
    }
    out_ += "</tbody>\n</table></div>\n";
  }

  void Log(const char* id, const char* heading, const std::vector<LogRecord>& lines,
           const char* none) {
    // The heading carries the line count even when it is zero. `none` is written unescaped, so it
    // must be literal text.
    Put("<h2>{} ({})</h2>\n", heading, CountText(lines.size(), "line"));
    if (lines.empty()) {
      Put("<p class=\"note\">{}</p>\n", none);
      return;
    }
    Put("<div class=\"wide\"><table id=\"{}\">\n<thead><tr><th>Second</th><th>Line</th></tr>"
        "</thead>\n<tbody>\n",
        id);
    for (const LogRecord& line : lines) {
      Put("<tr>{}{}</tr>\n", NumberCell(line.at), TextCell(line.text, "text"));
    }
    out_ += "</tbody>\n</table></div>\n";
  }

  // Whether the plugin cleaned up after itself: in an admin's words, then the game allocator's
  // account for developers.
  void CleanUp() {
    // The same audit as PrintCleanUp prints in text, here as a green or red verdict box followed
    // by the developers' counts and lists.
    const bool clean = r_.audit.clean();
    Put("<h2>Clean-up at unload</h2>\n<p id=\"cleanup\" class=\"status {}\">",
        clean ? "ok" : "bad");
    if (clean) {
      out_ +=
          "<strong>Clean</strong>: the plugin gave back all the game's memory it used, "
          "misused none, and left nothing registered with the server.";
    } else {
      std::vector<std::string> faults = UnloadFaults(r_);
      // Each fault is escaped before joining, because fmt::join writes its items as they are.
      for (std::string& fault : faults) fault = EscapeHtml(fault);
      Put("<strong>NOT CLEAN</strong>: {}. On a live server this is lost memory or a crash "
          "waiting to happen.",
          fmt::join(faults, "; "));
    }
    Put("</p>\n<h3>For developers</h3>\n<p id=\"allocator\" class=\"note\">The game allocator "
        "after unload: {} ({}), {}, {}.</p>\n",
        CountText(r_.audit.live_blocks, "live block"), CountText(r_.audit.live_bytes, "byte"),
        CountText(r_.audit.allocator_misuse.size(), "misuse"),
        CountText(r_.audit.member_misuse.size(), "game member misuse"));
    List("Misuse", r_.audit.allocator_misuse);
    List("Game member misuse", r_.audit.member_misuse);
  }

  const Report& r_;
  const ReportTotals totals_;
  const Outcomes outcomes_;
  std::string out_;
};

}  // namespace

// A fresh Page is built for each call and used once.
std::string HtmlReport(const Report& report) { return Page(report).Html(); }

}  // namespace sim::report
