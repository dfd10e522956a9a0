// tarnwick-sim's command line, run as a process: --version, --help, usage errors, and what `run`
// tells an admin about the config: the plugin that did not load (exit 3), --config, the config
// checks at start, after each write and at each reload, and the creatures of each class with the
// blueprint path that spares them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tw_test::Contains;
using tw_test::kSourceDir;
using tw_test::Outcome;
using tw_test::ReadFile;
using tw_test::RunSim;
using tw_test::Scratch;
using tw_test::WriteFile;

// The version the build gives the project, read from the top-level CMakeLists.txt.
std::string ProjectVersion() {
  const std::string cmake = ReadFile(kSourceDir / "CMakeLists.txt");
  std::smatch match;
  if (!std::regex_search(cmake, match, std::regex(R"(project\(Tarnwick VERSION ([0-9.]+))"))) {
    return "";
  }
  return match[1].str();
}

// One version for the simulator, the package's name and the README.
TEST(SimCommandLine, VersionIsTheProjectVersion) {
  Scratch scratch;
  const std::string version = ProjectVersion();
  ASSERT_FALSE(version.empty());
  const Outcome outcome = RunSim({"--version"}, scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 0);
  // One line; Windows ends it with CR LF.
  const std::string line = outcome.output.substr(0, outcome.output.find_first_of("\r\n"));
  EXPECT_EQ(line, "tarnwick-sim " + version);
  EXPECT_EQ(outcome.output.find_first_not_of("\r\n", line.size()), std::string::npos)
      << outcome.output;
  const std::string readme = ReadFile(kSourceDir / "README.md");
  EXPECT_TRUE(Contains(readme, "Tarnwick-" + version + ".zip")) << "README names another package";
}

struct HelpCase {
  const char* name;
  std::vector<std::string> args;
  std::string description;  // the command's one-line description
};

void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.name; }

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

// --help on the program and on every command: exit 0, its description, its options, and where the
// whole story is.
TEST_P(HelpTest, DescribesTheCommandAndPointsToTheDocs) {
  Scratch scratch;
  const Outcome outcome = RunSim(GetParam().args, scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_TRUE(Contains(outcome.output, GetParam().description)) << outcome.output;
  EXPECT_TRUE(Contains(outcome.output, "docs/simulator.md")) << outcome.output;
  EXPECT_TRUE(Contains(outcome.output, "Usage: tarnwick-sim")) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HelpTest,
    ::testing::Values(HelpCase{"Program", {"--help"}, "check"},
                      HelpCase{"Check", {"check", "--help"}, "Judge a config.json"},
                      HelpCase{"Run", {"run", "--help"}, "Play a scenario"},
                      HelpCase{"RunShort", {"run", "-h"}, "--config"},
                      HelpCase{"Serve", {"serve", "--help"}, "--rcon-password-file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

// Every usage error exits 2 and says what was wrong.
TEST_P(UsageErrorTest, ExitsTwoAndSaysWhy) {
  Scratch scratch;
  const Outcome outcome = RunSim(GetParam().args, scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 2) << outcome.output;
  EXPECT_TRUE(Contains(outcome.output, GetParam().message)) << outcome.output;
  EXPECT_TRUE(Contains(outcome.output, "--help")) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, UsageErrorTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "A subcommand is required"},
        UsageCase{"NearCommand", {"chek", "config.json"}, "did you mean \"check\"?"},
        UsageCase{"NearCommandSwapped", {"rnu"}, "did you mean \"run\"?"},
        UsageCase{"FarCommand", {"launch"}, "the commands are check, classes, preview, run, serve"},
        UsageCase{"UnknownOption", {"run", "examples/demo.json", "--fast"}, "--fast"},
        UsageCase{"MissingScenario", {"run"}, "SCENARIO is required"},
        UsageCase{"MissingConfig", {"check"}, "CONFIG is required"},
        UsageCase{"OptionWithoutValue", {"run", "examples/demo.json", "--report"}, "--report"},
        UsageCase{"PortOutOfRange", {"serve", "--rcon-port", "70000"}, "not in range"},
        UsageCase{"CreaturesNotNumber", {"serve", "--creatures", "many"}, "--creatures"},
        UsageCase{"StrictOnRun", {"run", "examples/demo.json", "--strict"}, "--strict"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- run: the plugin that did not load, --config, config checks, per-class counts ----

struct RunResult {
  Outcome outcome;
  json report;
};

RunResult RunScenario(const Scratch& scratch, const std::string& scenario,
                      std::vector<std::string> extra = {}) {
  const fs::path report = scratch.path() / "report.json";
  fs::remove(report);
  std::vector<std::string> args = {"run", scenario, "--report", report.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  RunResult run;
  run.outcome = RunSim(args, scratch.path() / "output.txt");
  if (fs::exists(report)) run.report = json::parse(ReadFile(report));
  return run;
}

const char* const kOneBaby = R"({"start_time": 1800000000, "until": 20, "events": [
  {"at": 0, "spawn": {"name": "baby", "class": "/Game/Test/Wolf_BP.Wolf_BP_C", "baby": true}}]})";

struct NotLoadedCase {
  const char* name;
  const char* config;  // null: no config.json at all
  const char* headline;
};

void PrintTo(const NotLoadedCase& c, std::ostream* out) { *out << c.name; }

class NotLoadedTest : public ::testing::TestWithParam<NotLoadedCase> {};

// A plugin that did not load makes `run` exit 3, and the summary says why in an admin's words
// before the host's line; the scenario still runs, without the plugin.
TEST_P(NotLoadedTest, ExitsThreeWithTheReasonFirst) {
  Scratch scratch;
  std::vector<std::string> extra;
  if (GetParam().config) {
    extra = {"--config", WriteFile(scratch, "my-config.json", GetParam().config)};
  }
  const RunResult run = RunScenario(scratch, WriteFile(scratch, "s.json", kOneBaby), extra);
  EXPECT_EQ(run.outcome.exit_code, 3) << run.outcome.output;
  const std::string& out = run.outcome.output;
  const std::string headline = std::string("The plugin did not load: ") + GetParam().headline;
  const auto headline_at = out.find(headline);
  const auto host_at = out.find("host: the plugin's attach reported failure");
  ASSERT_NE(headline_at, std::string::npos) << out;
  ASSERT_NE(host_at, std::string::npos) << out;
  EXPECT_LT(headline_at, host_at);
  ASSERT_TRUE(run.report.is_object());
  EXPECT_FALSE(run.report["plugin"]["loaded"].get<bool>());
  EXPECT_TRUE(Contains(run.report["plugin"]["headline"].get<std::string>(), GetParam().headline));
  EXPECT_EQ(run.report["creatures"]["baby"]["state"], "alive");
}

INSTANTIATE_TEST_SUITE_P(
    Configs, NotLoadedTest,
    ::testing::Values(NotLoadedCase{"NoFile", nullptr, "config.json is missing"},
                      NotLoadedCase{"NotJson", "{\n  \"IntervalToKill\": 5,\n    x",
                                    "config.json is not valid JSON (line 3, column 5)"},
                      NotLoadedCase{"Empty", "",
                                    "config.json is not valid JSON (line 1, column 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A wrongly typed value does not stop the plugin: `run` exits 0, the summary says the config has
// problems, and the report carries them in the plugin's words.
TEST(SimRun, WronglyTypedValueLoadsWithProblemsShown) {
  Scratch scratch;
  const std::string config = WriteFile(scratch, "c.json", R"({"KillEvenIfAdultDino": 1})");
  const RunResult run =
      RunScenario(scratch, WriteFile(scratch, "s.json", kOneBaby), {"--config", config});
  EXPECT_EQ(run.outcome.exit_code, 0) << run.outcome.output;
  EXPECT_TRUE(Contains(run.outcome.output, "with config problems")) << run.outcome.output;
  ASSERT_TRUE(run.report.is_object());
  EXPECT_TRUE(run.report["plugin"]["loaded"].get<bool>());
  EXPECT_EQ(run.report["configs"][0]["verdict"], "refused");
  EXPECT_EQ(run.report["configs"][0]["problems"][0],
            "KillEvenIfAdultDino: type must be boolean, but is number");
}

// An unreadable --config file is a usage error: nothing runs, no server folder is made.
TEST(SimRun, UnreadableConfigFileRunsNothing) {
  Scratch scratch;
  const fs::path server = scratch.path() / "server";
  const Outcome outcome =
      RunSim({"run", WriteFile(scratch, "s.json", kOneBaby), "--config",
              (scratch.path() / "absent.json").string(), "--server-dir", server.string()},
             scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 2) << outcome.output;
  EXPECT_TRUE(Contains(outcome.output, "cannot read the config file")) << outcome.output;
  EXPECT_FALSE(fs::exists(server));
}

// The config at start and after each write is checked, whole, with the same warnings as `check`.
TEST(SimRun, EachConfigWriteIsChecked) {
  Scratch scratch;
  const RunResult run = RunScenario(scratch, WriteFile(scratch, "s.json", R"({
    "start_time": 1800000000, "until": 10, "config": {"IntervalToKill": 60},
    "events": [
      {"at": 4, "write_config": {"IntervalTokill": 60, "IgnoreDinos": ["Blueprint'/Game/A/B.B_C'"]}},
      {"at": 6, "write_config_text": "{\"IntervalToKill\": \"60\"}"},
      {"at": 8, "remove_config": true}]})"));
  EXPECT_EQ(run.outcome.exit_code, 0) << run.outcome.output;
  ASSERT_TRUE(run.report.is_object());
  const json& configs = run.report["configs"];
  ASSERT_EQ(configs.size(), 4u) << configs.dump(2);
  EXPECT_EQ(configs[0]["at"], 0);
  EXPECT_EQ(configs[0]["verdict"], "accepted");
  EXPECT_EQ(configs[0]["warnings"], json::array());
  EXPECT_EQ(configs[1]["at"], 4);
  EXPECT_EQ(configs[1]["origin"], "written by write_config");
  ASSERT_EQ(configs[1]["warnings"].size(), 2u);
  EXPECT_TRUE(Contains(configs[1]["warnings"][0].get<std::string>(), "IntervalTokill"));
  EXPECT_TRUE(Contains(configs[1]["warnings"][1].get<std::string>(),
                       "ends in _C (the class's own name; the plugin drops the last two "
                       "characters of the class path), no creature of the game has this path"));
  // The whole text, not an echo cut short.
  EXPECT_TRUE(Contains(configs[1]["text"].get<std::string>(), "Blueprint'/Game/A/B.B_C'"));
  EXPECT_EQ(configs[2]["verdict"], "refused");
  EXPECT_EQ(configs[2]["reason"], "IntervalToKill: type must be number, but is string");
  EXPECT_EQ(configs[3]["verdict"], "missing");
  EXPECT_TRUE(Contains(run.outcome.output, "warning: key \"IntervalTokill\""))
      << run.outcome.output;
}

// Each tw.reload that ran, on the console or over RCON, records the check of the file the plugin
// just read, after the plugin's reply: the same verdict and warnings as at a write, with the
// channel. A reload the host refused (a player who is not an admin) read nothing and records
// nothing.
TEST(SimRun, EachReloadIsChecked) {
  Scratch scratch;
  const RunResult run = RunScenario(scratch, WriteFile(scratch, "s.json", R"({
    "start_time": 1800000000, "until": 10, "config": {"IntervalToKill": 60},
    "events": [
      {"at": 2, "write_config": {"IntervalTokill": 60, "IgnoreDinos": ["Blueprint'/Game/A/B.B_C'"]}},
      {"at": 3, "console": {"command": "tw.reload", "player": "Ann"}},
      {"at": 4, "console": {"command": "tw.reload", "player": "Bob", "admin": false}},
      {"at": 5, "write_config_text": "{\"IntervalToKill\": \"60\"}"},
      {"at": 6, "rcon": {"command": "TW.RELOAD", "id": 7}},
      {"at": 7, "console": {"command": "tw.reload", "player": null}}]})"));
  EXPECT_EQ(run.outcome.exit_code, 0) << run.outcome.output;
  ASSERT_TRUE(run.report.is_object());
  const json& configs = run.report["configs"];
  ASSERT_EQ(configs.size(), 6u) << configs.dump(2);
  for (const int written : {0, 1, 3}) EXPECT_EQ(configs[written]["reload"], nullptr);

  EXPECT_EQ(configs[2]["at"], 3);
  EXPECT_EQ(configs[2]["origin"], "checked at tw.reload on the console");
  EXPECT_EQ(configs[2]["reload"], "console");
  EXPECT_EQ(configs[2]["verdict"], "accepted");
  EXPECT_EQ(configs[2]["warnings"], configs[1]["warnings"]);
  EXPECT_EQ(configs[2]["warnings"].size(), 2u);
  EXPECT_EQ(configs[2]["text"], configs[1]["text"]);

  EXPECT_EQ(configs[4]["at"], 6);
  EXPECT_EQ(configs[4]["origin"], "checked at tw.reload over RCON");
  EXPECT_EQ(configs[4]["reload"], "rcon");
  EXPECT_EQ(configs[4]["verdict"], "refused");
  EXPECT_EQ(configs[4]["reason"], "IntervalToKill: type must be number, but is string");
  EXPECT_EQ(run.report["rcon_replies"][0]["body"], "Tarnwick: Failed to reload config");

  // The reload at 7 s from the server console: checked as well, though no chat line goes out.
  EXPECT_EQ(configs[5]["at"], 7);
  EXPECT_EQ(configs[5]["reload"], "console");
  EXPECT_EQ(configs[5]["verdict"], "refused");

  const std::string& out = run.outcome.output;
  const auto reply = out.find("chat to Ann: Tarnwick: Reloaded config");
  const auto check = out.find("config.json (checked at tw.reload on the console): accepted");
  ASSERT_NE(reply, std::string::npos) << out;
  EXPECT_LT(reply, check) << "the check comes after the plugin's reply";
  EXPECT_TRUE(Contains(out, "[     7 s] checked at tw.reload on the console")) << out;
}

// The timeline shows the plugin's lines whole, however long: here the line naming every problem
// found at load, and a contained failure naming its setting.
TEST(SimRun, TimelineShowsPluginLinesWhole) {
  Scratch scratch;
  const std::string config = WriteFile(scratch, "c.json", R"({"IntervalToKill": "60",
    "IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'", 3],
    "KillInsteadOfDestroy": "no"})");
  const RunResult run =
      RunScenario(scratch, WriteFile(scratch, "s.json", kOneBaby), {"--config", config});
  ASSERT_TRUE(run.report.is_object()) << run.outcome.output;
  const json& log = run.report["log"];
  ASSERT_EQ(log.size(), 2u) << log.dump(2);
  EXPECT_TRUE(Contains(log[0]["text"].get<std::string>(),
                       "KillInsteadOfDestroy: type must be boolean, but is string"));
  EXPECT_TRUE(Contains(log[1]["text"].get<std::string>(),
                       "BeginPlay: no cull check scheduled: IntervalToKill: type must be number, "
                       "but is string"));
  std::vector<std::string> timeline;
  for (const json& entry : run.report["timeline"]) timeline.push_back(entry["text"]);
  for (const json& line : log) {
    const std::string whole = "plugin log: " + line["text"].get<std::string>();
    EXPECT_NE(std::find(timeline.begin(), timeline.end(), whole), timeline.end()) << whole;
  }
}

constexpr const char* kWolf = "/Game/Test/Wolf_BP.Wolf_BP_C";
constexpr const char* kBird = "/Game/Test/Bird_BP.Bird_BP_C";
constexpr const char* kRex = "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C";

std::string ClassesScenario() {
  return std::string(R"({"start_time": 1800000000, "until": 30,
    "config": {"IntervalToKill": 10},
    "events": [
      {"at": 0, "populate": {"count": 300, "seed": 3, "baby_fraction": 1, "wild_fraction": 1,
                             "classes": [")") +
         kBird + R"(", ")" + kWolf + R"("]}},
      {"at": 0, "spawn": {"name": "rex", "class": ")" +
         kRex + R"(", "baby": true}},
      {"at": 0, "spawn": {"name": "ghost", "class": null, "baby": true}}]})";
}

// Each class's counts, in the report's order: no class first, then by class path.
const json& ClassEntry(const json& report, std::size_t index) { return report["classes"][index]; }

// The report counts creatures per class with the exact path an IgnoreDinos entry must hold; that
// path, given with --config, spares the class, and the file given with --config wins over the
// scenario's own config.
TEST(SimRun, PerClassCountsGiveThePathThatSpares) {
  Scratch scratch;
  const std::string scenario = WriteFile(scratch, "classes.json", ClassesScenario());
  const RunResult first = RunScenario(scratch, scenario);
  ASSERT_EQ(first.outcome.exit_code, 0) << first.outcome.output;
  const json& classes = first.report["classes"];
  ASSERT_EQ(classes.size(), 4u) << classes.dump(2);
  EXPECT_EQ(classes[0]["class"], nullptr);
  EXPECT_EQ(classes[0]["blueprint"], "");
  EXPECT_EQ(classes[1]["class"], kRex);
  EXPECT_EQ(classes[1]["blueprint"],
            "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'");
  EXPECT_EQ(classes[2]["class"], kBird);
  EXPECT_EQ(classes[3]["class"], kWolf);
  EXPECT_EQ(classes[3]["blueprint"], "Blueprint'/Game/Test/Wolf_BP.Wolf_BP'");
  std::size_t spawned = 0;
  for (const json& entry : classes) {
    spawned += entry["spawned"].get<std::size_t>();
    EXPECT_GT(entry["spawned"].get<int>(), 0) << entry.dump();
    EXPECT_EQ(entry["culled_destroyed"], entry["spawned"]) << entry.dump();
    EXPECT_EQ(entry["culled_killed"], 0) << entry.dump();
    EXPECT_EQ(entry["spared"], 0) << entry.dump();
    EXPECT_EQ(entry["alive_at_end"], 0) << entry.dump();
  }
  EXPECT_EQ(spawned, 302u);
  EXPECT_TRUE(Contains(first.outcome.output, "Blueprint'/Game/Test/Wolf_BP.Wolf_BP'"));

  const json mine = {{"IntervalToKill", 10},
                     {"KillInsteadOfDestroy", true},
                     {"IgnoreDinos", {ClassEntry(first.report, 3)["blueprint"]}}};
  const std::string config = WriteFile(scratch, "mine.json", mine.dump());
  const RunResult second = RunScenario(scratch, scenario, {"--config", config});
  ASSERT_EQ(second.outcome.exit_code, 0) << second.outcome.output;
  EXPECT_TRUE(Contains(second.report["configs"][0]["origin"].get<std::string>(),
                       "--config " + config + " (in place of the scenario's own config)"));
  const json& wolves = ClassEntry(second.report, 3);
  EXPECT_EQ(wolves["spawned"], ClassEntry(first.report, 3)["spawned"]);
  EXPECT_EQ(wolves["spared"], wolves["spawned"]);
  EXPECT_EQ(wolves["alive_at_end"], wolves["spawned"]);
  EXPECT_EQ(wolves["culled_destroyed"], 0);
  for (std::size_t i = 0; i < 3; ++i) {
    const json& entry = ClassEntry(second.report, i);
    EXPECT_EQ(entry["culled_killed"], entry["spawned"]) << entry.dump();
    EXPECT_EQ(entry["culled_destroyed"], 0) << entry.dump();
  }
}

}  // namespace
