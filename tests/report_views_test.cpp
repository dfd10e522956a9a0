// One report, three views: the summary, the page and the JSON report are drawn from the same
// in-memory report, and what they decide from it (whether the plugin cleaned up, whether it runs
// with config problems, why it did not load, the order of commands and replies) they decide alike.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/report/html_report.h"
#include "sim/report/report.h"
#include "sim/report/report_json.h"
#include "sim/report/report_summary.h"

namespace {

using sim::check::ConfigCheck;
using sim::report::CheckSight;
using sim::report::ConfigRecord;
using sim::report::CreatureRecord;
using sim::report::Exchange;
using sim::report::ExchangesOf;
using sim::report::Fate;
using sim::report::HtmlReport;
using sim::report::MatingRecord;
using sim::report::Report;
using sim::report::ReportToJson;

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A run of a minute in which the plugin loaded with an accepted config and unloaded cleanly.
Report CleanViewsRun() {
  Report report;
  report.scenario = "views.json";
  report.until = 60;
  report.series.Start(60);
  report.plugin_loaded = true;
  report.unloaded_at = 60;
  ConfigRecord config;
  config.origin = "the scenario's config";
  config.text = std::make_shared<const std::string>("{}");
  config.check.verdict = ConfigCheck::Verdict::kAccepted;
  report.configs.push_back(config);
  return report;
}

std::string SummaryOf(const Report& report) {
  std::ostringstream out;
  sim::report::PrintSummary(report, out);
  return out.str();
}

struct UnloadCase {
  const char* name;
  std::function<void(Report&)> change;
  const char* page_fault;  // null: clean
};

class UnloadVerdictTest : public ::testing::TestWithParam<UnloadCase> {};

// Each thing the plugin can leave wrong at unload makes the summary and the page say "not
// clean", the page naming it; with none, both say clean.
TEST_P(UnloadVerdictTest, SummaryAndPageAgree) {
  Report report = CleanViewsRun();
  GetParam().change(report);
  const bool clean = GetParam().page_fault == nullptr;
  const std::string summary = SummaryOf(report);
  const std::string page = HtmlReport(report);
  EXPECT_EQ(Holds(summary, "Clean-up at unload: clean ("), clean) << summary;
  EXPECT_EQ(Holds(summary, "Clean-up at unload: NOT CLEAN"), !clean) << summary;
  EXPECT_EQ(Holds(page, "<p id=\"cleanup\" class=\"status ok\"><strong>Clean</strong>"), clean);
  if (!clean) {
    EXPECT_TRUE(Holds(page, std::string("<strong>NOT CLEAN</strong>: ") + GetParam().page_fault +
                                ". On a live server"))
        << page;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnloadVerdictTest,
    ::testing::Values(
        UnloadCase{"Clean", [](Report&) {}, nullptr},
        UnloadCase{"MemoryKept",
                   [](Report& r) {
                     r.audit.live_blocks = 2;
                     r.audit.live_bytes = 48;
                   },
                   "2 blocks of the game&#39;s memory (48 bytes) never given back"},
        UnloadCase{"MemoryMisused", [](Report& r) { r.audit.allocator_misuse = {"double free"}; },
                   "1 wrong use of the game&#39;s memory (freed twice, or not the game&#39;s)"},
        UnloadCase{"MemberMisused",
                   [](Report& r) {
                     r.audit.member_misuse = {"a", "b"};
                   },
                   "2 calls into the game on a creature or item already gone"},
        UnloadCase{"LeftRegistered",
                   [](Report& r) { r.audit.leftovers = {"console command tw.reload"}; },
                   "1 registration left with the server (see the top of the page)"},
        UnloadCase{"Several",
                   [](Report& r) {
                     r.audit.live_blocks = 1;
                     r.audit.live_bytes = 8;
                     r.audit.leftovers = {"x"};
                   },
                   "1 block of the game&#39;s memory (8 bytes) never given back; 1 registration "
                   "left with the server (see the top of the page)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PluginCase {
  const char* name;
  bool loaded;
  std::vector<ConfigCheck::Verdict> verdicts;  // of the config records, in order
  bool note;                                   // "with config problems"
};

class ConfigProblemsTest : public ::testing::TestWithParam<PluginCase> {};

// The note that the plugin runs with config problems stands in the summary and on the page
// exactly when the plugin loaded and the config it loaded with is refused; a later refused file
// (a reload that failed) does not raise it.
TEST_P(ConfigProblemsTest, NoteInBothViewsOrInNeither) {
  const PluginCase& c = GetParam();
  Report report = CleanViewsRun();
  report.plugin_loaded = c.loaded;
  report.configs.clear();
  for (const auto verdict : c.verdicts) {
    ConfigRecord config;
    config.check.verdict = verdict;
    report.configs.push_back(config);
  }
  EXPECT_EQ(Holds(SummaryOf(report), "  with config problems: "), c.note);
  EXPECT_EQ(Holds(HtmlReport(report), " With config problems: "), c.note);
  EXPECT_EQ(sim::report::PluginOutcomeOf(report).config_problems, c.note);
}

using Verdict = ConfigCheck::Verdict;
INSTANTIATE_TEST_SUITE_P(
    Runs, ConfigProblemsTest,
    ::testing::Values(PluginCase{"RefusedAtStart", true, {Verdict::kRefused}, true},
                      PluginCase{"AcceptedAtStart", true, {Verdict::kAccepted}, false},
                      PluginCase{
                          "RefusedLater", true, {Verdict::kAccepted, Verdict::kRefused}, false},
                      PluginCase{"NoConfigRecord", true, {}, false},
                      PluginCase{"NotLoaded", false, {Verdict::kRefused}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Why the plugin did not load reads alike in both views: the headline, the loader's reason, then
// each line the plugin logged while it loaded, in order.
TEST(ReportViews, LoadFailureInBothViews) {
  Report report = CleanViewsRun();
  report.plugin_loaded = false;
  report.unloaded_at.reset();
  report.plugin_headline = "config.json is not valid JSON";
  report.plugin_error = "the plugin's attach reported failure";
  report.load_log = {"Load failed: first", "second <line>"};
  EXPECT_TRUE(Holds(SummaryOf(report),
                    "The plugin did not load: config.json is not valid JSON\n"
                    "  host: the plugin's attach reported failure\n"
                    "  plugin log: Load failed: first\n"
                    "  plugin log: second <line>\n"
                    "  (nothing below was culled or gated by Tarnwick)\n"));
  EXPECT_TRUE(Holds(HtmlReport(report),
                    "<strong>The plugin did not load: config.<wbr>json is not valid "
                    "JSON</strong><br>host: <span class=\"text\">the plugin&#39;s attach "
                    "reported failure</span><br>plugin log: <span class=\"text\">Load failed: "
                    "first</span><br>plugin log: <span class=\"text\">second "
                    "&lt;line&gt;</span><br>Nothing below"));
}

// Commands and replies come in the order of their seconds; within one second commands come
// first, then chat, then RCON replies, each in the order it was recorded.
TEST(ReportViews, ExchangesInTheOrderOfTheRun) {
  Report report;
  report.commands = {{5, "console", "tw.reload", "", "ran"}, {1, "rcon", "tw.reload", "", "ran"}};
  report.chat = {{5, "p", "Reloaded", {}}, {0, "p", "early", {}}};
  report.rcon_replies = {{5, 7, 0, "first"}, {1, 8, 0, "second"}, {5, 9, 0, "third"}};
  std::vector<std::string> order;
  for (const Exchange& e : ExchangesOf(report)) {
    if (e.command) order.push_back("command@" + std::to_string(e.at));
    if (e.chat) order.push_back("chat:" + e.chat->text);
    if (e.rcon) order.push_back("rcon:" + e.rcon->body);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"chat:early", "command@1", "rcon:second", "command@5",
                                             "chat:Reloaded", "rcon:first", "rcon:third"}));
  // The summary lists the replies alone, in the same order.
  const std::string summary = SummaryOf(report);
  const auto at = [&summary](const char* text) { return summary.find(text); };
  EXPECT_LT(at("chat to p (rgba(0,0,0,0)): early"), at("RCON reply to request 8: second"));
  EXPECT_LT(at("RCON reply to request 8: second"), at("chat to p (rgba(0,0,0,0)): Reloaded"));
  EXPECT_LT(at("chat to p (rgba(0,0,0,0)): Reloaded"), at("RCON reply to request 9: third"));
}

MatingRecord MatingOf(std::int64_t at, bool proceeded) {
  MatingRecord m;
  m.at = at;
  m.creature = "a";
  m.mate = "b";
  m.proceeded = proceeded;
  return m;
}

// The JSON report's totals and the page's come from the same count.
TEST(ReportViews, TotalsAlikeInJsonAndPage) {
  Report report = CleanViewsRun();
  report.matings = {MatingOf(1, true), MatingOf(2, false), MatingOf(3, false)};
  const auto json = ReportToJson(report);
  EXPECT_EQ(json["totals"]["matings_proceeded"], 1);
  EXPECT_EQ(json["totals"]["matings_refused"], 2);
  EXPECT_TRUE(Holds(HtmlReport(report),
                    "<dt>Matings</dt><dd>1 proceeded, 2 refused by "
                    "Tarnwick</dd>"));
}

// A run with a config the lint warns about, two classes named alike, a creature spared by
// IgnoreDinos, a tamed one, and a refused mating.
Report ReasonsRun() {
  Report report = CleanViewsRun();
  report.configs.front().text = std::make_shared<const std::string>(
      R"({"IgnoreDinos": ["Blueprint'/Game/Mods/Wilds/Dodo/Dodo_Character_BP.Dodo_Character_BP'"],
 "DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 2, "CheckForEggsRange": 800}})");
  report.configs.front().check.warnings = {"key \"IntervalTokill\": the plugin never reads it"};
  const auto add = [&report](const char* name, const char* path, std::int32_t team) {
    CreatureRecord c;
    c.name = name;
    c.class_path = path;
    c.class_id = report.ClassId(c.class_path);
    c.team = team;
    c.baby = true;
    c.checked = CheckSight{30, team, 1, true, false};
    report.creature_index.emplace(name, report.creatures.size());
    report.creatures.push_back(c);
  };
  add("wild_dodo", "/Game/Mods/Wilds/Dodo/Dodo_Character_BP.Dodo_Character_BP_C", 2000000000);
  add("pet", "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C", 7);
  MatingRecord m = MatingOf(40, false);
  m.lays_eggs = m.located = true;
  m.configs_seen = 1;
  m.eggs_in_range = 2;
  report.matings.push_back(m);
  return report;
}

// The config's verdict and warnings come right after the run and the plugin, before what
// happened: in the summary before the timeline (the file's text comes later), on the page before
// the totals and the charts.
TEST(ReportViews, ConfigVerdictFirst) {
  const Report report = ReasonsRun();
  const std::string summary = SummaryOf(report);
  const auto in_summary = [&summary](const char* text) {
    const auto at = summary.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at;
  };
  EXPECT_LT(in_summary("Plugin: loaded"), in_summary("  [     0 s] the scenario's config (the "
                                                     "plugin loaded with it)\n"));
  EXPECT_LT(in_summary("warning: key \"IntervalTokill\""), in_summary("\nWhat happened\n"));
  EXPECT_LT(in_summary("\nMatings\n"), in_summary("      | {\"IgnoreDinos\""));
  const std::string page = HtmlReport(report);
  const auto in_page = [&page](const char* text) {
    const auto at = page.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at;
  };
  EXPECT_LT(in_page("id=\"plugin\""), in_page("id=\"configs\""));
  EXPECT_LT(in_page("IntervalTokill"), in_page("id=\"totals\""));
  EXPECT_LT(in_page("id=\"totals\""), in_page("id=\"chart-alive\""));
}

// Why a creature was not culled, each class's label and counts by reason, and what the world
// showed at a mating read alike in the summary, the page and the JSON report.
TEST(ReportViews, ReasonsAndLabelsInEveryView) {
  const Report report = ReasonsRun();
  const std::string summary = SummaryOf(report);
  const std::string page = HtmlReport(report);
  const auto json = ReportToJson(report);
  const std::string spared = "spared by IgnoreDinos at its check at 30 s";
  const std::string tamed = "not a target at its check at 30 s: tamed (team 7)";
  const std::string eggs =
      "2 dropped eggs that would hatch lie within 800 game units (8 m) of a; the maximum is 2";
  EXPECT_TRUE(Holds(summary, "alive at the end; " + spared + "  (Dodo (Wilds/Dodo), baby, wild)"))
      << summary;
  EXPECT_TRUE(Holds(summary, "alive at the end; " + tamed + "  (Dodo (Dinos/Dodo), baby, team 7)"));
  EXPECT_TRUE(Holds(summary,
                    "  Dodo (Wilds/Dodo)  spawned 1, culled 0 (destroy 0, kill 0), alive "
                    "at the end 1\n                     not culled 1: spared by "
                    "IgnoreDinos 1, not a target (tamed or adult) 0\n"));
  EXPECT_TRUE(Holds(summary, "[    40 s] a + b: REFUSED by Tarnwick: " + eggs + "\n"));
  EXPECT_TRUE(Holds(page, "<td data-label=\"Why not culled\" class=\"prose\">" + spared + "</td>"));
  EXPECT_TRUE(Holds(page, "<td data-label=\"Why not culled\" class=\"prose\">" + tamed + "</td>"));
  EXPECT_TRUE(Holds(page, ">Dodo (Wilds/Dodo)</span>"));
  EXPECT_TRUE(Holds(page, "<td data-label=\"Spared by IgnoreDinos\" class=\"n\">1</td>"));
  EXPECT_TRUE(Holds(page,
                    "<strong>refused by Tarnwick</strong></td><td data-label=\"What the "
                    "world showed\" class=\"prose\">" +
                        eggs + "</td>"));
  EXPECT_EQ(json["creatures"]["wild_dodo"]["outcome"], "spared_by_ignore_dinos");
  EXPECT_EQ(json["creatures"]["wild_dodo"]["why"], spared);
  EXPECT_EQ(json["creatures"]["pet"]["outcome"], "not_a_target");
  EXPECT_EQ(json["creatures"]["pet"]["label"], "Dodo (Dinos/Dodo)");
  // Ordered by class path: the mod's class first.
  EXPECT_EQ(json["classes"][0]["label"], "Dodo (Wilds/Dodo)");
  EXPECT_EQ(json["classes"][0]["spared"], 1);
  EXPECT_EQ(json["classes"][0]["not_culled"]["spared_by_ignore_dinos"], 1);
  EXPECT_EQ(json["totals"]["not_culled"]["not_a_target"], 1);
  EXPECT_EQ(json["matings"][0]["reason"], "eggs_counted");
  EXPECT_EQ(json["matings"][0]["reason_text"], eggs);
  EXPECT_EQ(json["matings"][0]["eggs_in_range"], 2);
}

}  // namespace
