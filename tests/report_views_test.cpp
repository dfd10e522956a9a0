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

using sim::server::ConfigCheck;
using sim::server::ConfigRecord;
using sim::server::Exchange;
using sim::server::ExchangesOf;
using sim::server::HtmlReport;
using sim::server::Report;
using sim::server::ReportToJson;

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
  config.text = "{}";
  config.check.verdict = ConfigCheck::Verdict::kAccepted;
  report.configs.push_back(config);
  return report;
}

std::string SummaryOf(const Report& report) {
  std::ostringstream out;
  sim::server::PrintSummary(report, out);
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
  EXPECT_EQ(sim::server::PluginOutcomeOf(report).config_problems, c.note);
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

// The JSON report's totals and the page's come from the same count.
TEST(ReportViews, TotalsAlikeInJsonAndPage) {
  Report report = CleanViewsRun();
  report.matings = {{1, "a", "b", true}, {2, "a", "b", false}, {3, "a", "b", false}};
  const auto json = ReportToJson(report);
  EXPECT_EQ(json["totals"]["matings_proceeded"], 1);
  EXPECT_EQ(json["totals"]["matings_refused"], 2);
  EXPECT_TRUE(Holds(HtmlReport(report),
                    "<dt>Matings</dt><dd>1 proceeded, 2 refused by "
                    "Tarnwick</dd>"));
}

}  // namespace
