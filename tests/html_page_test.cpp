// `tarnwick-sim run --html`, run as a process: the page holds outside text as text, is the same
// from run to run, and a page or report that cannot be written is an error that loses nothing
// else; the summary, the timeline and the page write counts alike. (tests/e2e/html_report_test.js
// opens the pages in a browser.)
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tw_test::Contains;
using tw_test::Outcome;
using tw_test::ReadFile;
using tw_test::RunSim;
using tw_test::Scratch;
using tw_test::WriteFile;

// Markup in every kind of outside text the page shows: the description, a config file (that
// does not load: the page says why), a comment in the timeline, a creature's name and class, a
// player's name and a command.
const char* const kMarkupEverywhere = R"({
  "description": "<script>alert('description')</script> & more",
  "start_time": 1800000000, "until": 30,
  "config_text": "{ \"IntervalToKill\": 5 </pre><script>alert('config')</script>",
  "events": [
    {"at": 0, "comment": "<img src=x onerror=alert('comment')>",
     "spawn": {"name": "<i>baby</i>", "class": "/Game/<svg onload=alert(1)>/X_BP.X_BP_C",
               "baby": true}},
    {"at": 1, "console": {"command": "tw.reload <script>", "player": "<b>Mallory</b>",
                          "admin": false}}]})";

TEST(RunHtml, OutsideTextIsShownAsText) {
  Scratch scratch;
  const fs::path page = scratch.path() / "page.html";
  const Outcome outcome =
      RunSim({"run", WriteFile(scratch, "s.json", kMarkupEverywhere), "--html", page.string()},
             scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 3) << outcome.output;
  const std::string html = ReadFile(page);
  ASSERT_TRUE(Contains(html, "</html>")) << html;
  for (const char* markup : {"<script", "<img", "<svg onload", "<i>", "<b>", "</pre><"}) {
    EXPECT_FALSE(Contains(html, markup)) << markup;
  }
  // Paths may wrap after / and . (<wbr>, which adds no character): the text is what it shows.
  std::string shown = html;
  for (auto at = shown.find("<wbr>"); at != std::string::npos; at = shown.find("<wbr>", at)) {
    shown.erase(at, 5);
  }
  for (const char* text :
       {"&lt;script&gt;alert(&#39;description&#39;)&lt;/script&gt; &amp; more",
        "&lt;/pre&gt;&lt;script&gt;alert(&#39;config&#39;)&lt;/script&gt;",
        "&lt;img src=x onerror=alert(&#39;comment&#39;)&gt;", "&lt;i&gt;baby&lt;/i&gt;",
        "/Game/&lt;svg onload=alert(1)&gt;/X_BP.X_BP_C", "&lt;b&gt;Mallory&lt;/b&gt;",
        "tw.reload &lt;script&gt;", "The plugin did not load: config.json is not valid JSON"}) {
    EXPECT_TRUE(Contains(shown, text)) << text;
  }
}

// A class path of a million characters: the page shows its first few thousand and how many more
// there are (the JSON report keeps it whole), so the page stays small; a right-to-left override
// in a name and a player's name is shown as <U+202E>, never as the character, and the names sit
// in isolated elements.
TEST(RunHtml, LongTextIsCutAndBidiTextIsolated) {
  Scratch scratch;
  const std::string path = "/Game/" + std::string(1'000'000, 'A') + ".A_C";
  const json scenario = {
      {"start_time", 1800000000},
      {"until", 1},
      {"config", json::object()},
      {"events",
       {{{"at", 0}, {"spawn", {{"name", "evil\u202Eeman"}, {"class", path}}}},
        {{"at", 1},
         {"console", {{"command", "tw.reload"}, {"player", "\u202Eadmin"}, {"admin", false}}}}}}};
  const fs::path page = scratch.path() / "page.html";
  const fs::path report = scratch.path() / "report.json";
  const Outcome outcome = RunSim({"run", WriteFile(scratch, "s.json", scenario.dump()), "--html",
                                  page.string(), "--report", report.string()},
                                 scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output.substr(0, 2000);
  const std::string html = ReadFile(page);
  EXPECT_LT(html.size(), 200'000u);
  EXPECT_TRUE(Contains(html, "\u2026 (995,000 more characters)"));
  EXPECT_EQ(json::parse(ReadFile(report))["classes"][0]["class"], path);
  EXPECT_FALSE(Contains(html, "\u202E"));
  EXPECT_TRUE(Contains(html, "evil&lt;U+202E&gt;eman"));
  EXPECT_TRUE(Contains(html, "player <bdi>&lt;U+202E&gt;admin</bdi>"));
  EXPECT_TRUE(Contains(html, "unicode-bidi: isolate"));
}

// Two runs of a scenario with a generated population give the same page: nothing on it comes
// from the real clock.
TEST(RunHtml, SameScenarioSamePage) {
  Scratch scratch;
  const std::string scenario = "tests/data/scenarios/determinism.json";
  std::vector<std::string> pages;
  for (const char* name : {"first.html", "second.html"}) {
    const fs::path page = scratch.path() / name;
    const Outcome outcome =
        RunSim({"run", scenario, "--html", page.string()}, scratch.path() / "output.txt");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    pages.push_back(ReadFile(page));
  }
  EXPECT_TRUE(Contains(pages[0], "id=\"chart-alive\""));
  EXPECT_EQ(pages[0], pages[1]);
}

struct UnwritableCase {
  const char* name;
  bool page_unwritable;  // else the report is
};

class UnwritableOutputTest : public ::testing::TestWithParam<UnwritableCase> {};

// A page or report that cannot be written exits 1 and names the file; the other one is still
// written whole.
TEST_P(UnwritableOutputTest, ExitsOneAndWritesTheOther) {
  Scratch scratch;
  const fs::path nowhere = scratch.path() / "no-such-folder" / "file";
  const fs::path page = GetParam().page_unwritable ? nowhere : scratch.path() / "page.html";
  const fs::path report = GetParam().page_unwritable ? scratch.path() / "report.json" : nowhere;
  const Outcome outcome =
      RunSim({"run", "examples/demo.json", "--html", page.string(), "--report", report.string()},
             scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  const std::string what = GetParam().page_unwritable ? "HTML page" : "report";
  EXPECT_TRUE(Contains(outcome.output, "cannot write the " + what + " to " + nowhere.string()))
      << outcome.output;
  if (GetParam().page_unwritable) {
    EXPECT_TRUE(json::parse(ReadFile(report))["plugin"]["loaded"].get<bool>());
  } else {
    EXPECT_TRUE(Contains(ReadFile(page), "</html>"));
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutputTest,
                         ::testing::Values(UnwritableCase{"Page", true},
                                           UnwritableCase{"Report", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A config file that is not UTF-8 (here Latin-1) is refused by the plugin, and the report that
// shows it is still written, with U+FFFD for the bytes that are not UTF-8.
TEST(RunReport, ConfigNotInUtf8IsReported) {
  Scratch scratch;
  const std::string config =
      WriteFile(scratch, "latin1.json", "{\"IgnoreDinos\": [\"Blueprint'/Game/Cr\xe9ture'\"]}");
  const fs::path report = scratch.path() / "report.json";
  const Outcome outcome = RunSim({"run", "examples/demo.json", "--config", config, "--report",
                                  report.string(), "--html", (scratch.path() / "p.html").string()},
                                 scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 3) << outcome.output;
  ASSERT_TRUE(fs::exists(report)) << outcome.output;
  const json written = json::parse(ReadFile(report));
  EXPECT_TRUE(Contains(written["configs"][0]["text"].get<std::string>(), "Cr\xef\xbf\xbdture"));
  EXPECT_TRUE(fs::exists(scratch.path() / "p.html"));
}

struct WordingCase {
  const char* name;
  const char* scenario;
  std::vector<const char*> summary;  // in the summary printed by `run`
  std::vector<const char*> page;     // in the page's text, <wbr> taken out
};

class WordingTest : public ::testing::TestWithParam<WordingCase> {};

// One of a thing is singular and any other number plural, and every count carries thousands
// separators, alike in the summary, its timeline and the page.
TEST_P(WordingTest, CountsReadAlikeEverywhere) {
  Scratch scratch;
  const fs::path page = scratch.path() / "page.html";
  const Outcome outcome =
      RunSim({"run", WriteFile(scratch, "s.json", GetParam().scenario), "--html", page.string()},
             scratch.path() / "output.txt");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  for (const char* text : GetParam().summary) {
    EXPECT_TRUE(Contains(outcome.output, text)) << text << "\n" << outcome.output;
  }
  std::string html = ReadFile(page);
  for (auto at = html.find("<wbr>"); at != std::string::npos; at = html.find("<wbr>", at)) {
    html.erase(at, 5);
  }
  for (const char* text : GetParam().page) {
    EXPECT_TRUE(Contains(html, text)) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, WordingTest,
    ::testing::Values(
        // One of each: a creature, a tick, a plugin log line (a refused reload), a host log line
        // (a command refused to a player who is not an admin).
        WordingCase{"One",
                    R"({"start_time": 1800000000, "until": 0, "config": {},
          "events": [
            {"at": 0, "spawn": {"name": "a", "class": "/Game/A/A_BP.A_BP_C", "baby": true}},
            {"at": 0, "write_config_text": "{"},
            {"at": 0, "rcon": {"command": "tw.reload"}},
            {"at": 0, "console": {"command": "tw.reload", "player": "p", "admin": false}}]})",
                    {"(1 tick)", "Plugin log (1 line)", "Host log (1 line)",
                     "Totals: 1 creature spawned;", "1 alive (1 baby)"},
                    {"(1 tick)", "Plugin log (1 line)", "Host log (1 line)",
                     "<dd>1 (1 named, 0 generated)</dd>"}},
        WordingCase{
            "Thousands",
            R"({"start_time": 1800000000, "until": 1000, "config": {},
          "events": [{"at": 0, "populate": {"count": 1500, "baby_fraction": 0}}]})",
            {"(1,001 ticks)", "[     0 s] populate: 1,500 creatures (0 babies, ",
             "Plugin log (0 lines)", "Generated population: 1,500 creatures (0 babies)",
             "Totals: 1,500 creatures spawned;", "Simulated 1,000 s"},
            {"(1,001 ticks)", "populate: 1,500 creatures (0 babies, ", "Plugin log (0 lines)",
             "<dd>1,500 (0 named, 1,500 generated)</dd>", "Simulated 1,000 s"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
