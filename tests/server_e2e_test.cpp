// End-to-end tests of `tarnwick-sim run`: the binary runs as a process on scenario files and the
// JSON report it writes is checked. Each tests/data/scenarios/*.expect.json names a scenario and
// the report fields it must produce (JSON pointer -> value, or {"$contains": text} for strings),
// and the exit status of the run ("exit_code", default 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tw_test::kSourceDir;
using tw_test::Outcome;
using tw_test::ReadFile;
using tw_test::RunSim;
using tw_test::Scratch;

json RunForReport(const std::string& scenario, const Scratch& scratch,
                  std::vector<std::string> extra = {}, int exit_code = 0) {
  const fs::path report = scratch.path() / "report.json";
  std::vector<std::string> args = {"run", scenario, "--report", report.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const Outcome outcome = RunSim(args, scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, exit_code) << outcome.output;
  if (!fs::exists(report)) return json();
  return json::parse(ReadFile(report));
}

std::vector<std::string> ExpectFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSourceDir / "tests/data/scenarios")) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = ".expect.json";
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      names.push_back(name.substr(0, name.size() - suffix.size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ScenarioReportTest : public ::testing::TestWithParam<std::string> {};

// The report of each scenario carries the fates, matings, replies and log lines its file expects.
TEST_P(ScenarioReportTest, MatchesExpectedFields) {
  const json expected =
      json::parse(ReadFile(kSourceDir / "tests/data/scenarios" / (GetParam() + ".expect.json")));
  Scratch scratch;
  const json report = RunForReport(expected.at("scenario").get<std::string>(), scratch, {},
                                   expected.value("exit_code", 0));
  ASSERT_FALSE(report.is_null());
  ASSERT_FALSE(expected.at("expect").empty());
  for (const auto& [pointer_text, want] : expected.at("expect").items()) {
    const json::json_pointer pointer(pointer_text);
    ASSERT_TRUE(report.contains(pointer)) << "the report has no " << pointer_text;
    const json& got = report.at(pointer);
    if (want.is_object() && want.contains("$contains")) {
      ASSERT_TRUE(got.is_string()) << pointer_text << " is " << got.dump();
      EXPECT_NE(got.get<std::string>().find(want["$contains"].get<std::string>()),
                std::string::npos)
          << pointer_text << " is " << got.dump();
    } else {
      EXPECT_EQ(got, want) << "at " << pointer_text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioReportTest, ::testing::ValuesIn(ExpectFiles()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The report without what the real clock decides: the run's wall time and the logger's stamps.
json WithoutWallClock(json report) {
  report.erase("wall_time_seconds");
  for (const char* key : {"log", "host_log"}) {
    for (json& line : report[key]) line.erase("written");
  }
  return report;
}

// Two runs of a scenario with a generated population give the same report.
TEST(ScenarioRun, SameScenarioSameReport) {
  Scratch first;
  Scratch second;
  const std::string scenario = "tests/data/scenarios/determinism.json";
  const json a = RunForReport(scenario, first);
  const json b = RunForReport(scenario, second);
  ASSERT_FALSE(a.is_null());
  ASSERT_GT(a["totals"]["populated_culled"].get<int>(), 0);
  ASSERT_GT(a["totals"]["matings_refused"].get<int>(), 0);
  EXPECT_EQ(WithoutWallClock(a), WithoutWallClock(b));
}

std::int64_t Sum(const json& values) {
  std::int64_t sum = 0;
  for (const json& v : values) sum += v.get<std::int64_t>();
  return sum;
}

class SeriesTest : public ::testing::TestWithParam<std::string> {};

// The report's series over time add up to its totals: every cull and mating lands in one bucket,
// and the last bucket counts the creatures alive at the end.
TEST_P(SeriesTest, AddUpToTheTotals) {
  Scratch scratch;
  const json report = RunForReport(GetParam(), scratch);
  ASSERT_FALSE(report.is_null());
  const json& series = report["series"];
  const json& totals = report["totals"];
  const std::size_t buckets = series["bucket_ends"].size();
  ASSERT_GT(buckets, 0u);
  EXPECT_EQ(series["bucket_ends"].back(), report["until"]);
  for (const char* group : {"alive", "culls", "matings"}) {
    for (const auto& [key, values] : series[group].items()) {
      EXPECT_EQ(values.size(), buckets) << group << "/" << key;
    }
  }
  EXPECT_EQ(Sum(series["culls"]["destroy"]), totals["culled_destroyed"].get<std::int64_t>());
  EXPECT_EQ(Sum(series["culls"]["kill"]), totals["culled_killed"].get<std::int64_t>());
  EXPECT_EQ(Sum(series["matings"]["proceeded"]), totals["matings_proceeded"].get<std::int64_t>());
  EXPECT_EQ(Sum(series["matings"]["refused"]), totals["matings_refused"].get<std::int64_t>());
  std::int64_t alive = 0;
  for (const char* kind : {"wild_babies", "wild_adults", "tamed"}) {
    alive += series["alive"][kind].back().get<std::int64_t>();
  }
  EXPECT_EQ(alive, totals["alive"].get<std::int64_t>());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SeriesTest,
                         ::testing::Values("examples/demo.json",
                                           "tests/data/scenarios/determinism.json",
                                           "tests/data/scenarios/reloads_and_unload.json"),
                         [](const auto& info) {
                           std::string name = info.param.substr(info.param.rfind('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

// Without --server-dir the run uses a temporary folder and removes it; with one, the folder
// keeps the plugin, its config and the host's log.
TEST(ScenarioRun, ServerFolderIsLaidOutAndTemporaryOneRemoved) {
  Scratch scratch;
  const Outcome summary =
      RunSim({"run", "tests/data/scenarios/cull_rules.json"}, scratch.path() / "summary.txt");
  ASSERT_EQ(summary.exit_code, 0);
  const auto folder_at = summary.output.find("Server folder: ");
  ASSERT_NE(folder_at, std::string::npos);
  const std::string line = summary.output.substr(folder_at + 15);
  const fs::path used = line.substr(0, line.find(' '));
  EXPECT_FALSE(fs::exists(used)) << used;

  const fs::path kept = scratch.path() / "server";
  const json report = RunForReport("examples/demo.json", scratch, {"--server-dir", kept.string()});
  EXPECT_TRUE(report["plugin"]["loaded"].get<bool>());
  const fs::path plugin_dir = kept / "ArkApi/Plugins/Tarnwick";
  EXPECT_TRUE(fs::exists(plugin_dir / "config.json"));
  EXPECT_TRUE(fs::exists(plugin_dir / fs::path(TW_PLUGIN_FILE).filename()));
  const std::string host_log = ReadFile(kept / "ArkApi/logs/ArkApi.log");
  EXPECT_NE(host_log.find("[Tarnwick][critical] Failed to reload config"), std::string::npos);
}

// A folder an admin made (a real server's, say) is never used to overwrite what is theirs: one
// holding a plugin library is refused; the config.json one held at first use is never replaced,
// in that run or a later one, while a run that brings no config of its own uses it.
TEST(ScenarioRun, AdminsServerFolderIsNotOverwritten) {
  Scratch scratch;
  const fs::path server = scratch.path() / "ARK Server";
  const fs::path plugin_dir = server / "ArkApi/Plugins/Tarnwick";
  fs::create_directories(plugin_dir);
  const fs::path library = plugin_dir / fs::path(TW_PLUGIN_FILE).filename();
  std::ofstream(library) << "the admin's plugin";
  const auto run = [&](const char* scenario) {
    return RunSim({"run", scenario, "--server-dir", server.string()},
                  scratch.path() / "output.txt");
  };
  Outcome outcome = run("examples/demo.json");
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("holds a plugin library"), std::string::npos) << outcome.output;
  EXPECT_EQ(ReadFile(library), "the admin's plugin");
  EXPECT_FALSE(fs::exists(server / "tarnwick-sim-server-folder.txt"));

  fs::remove(library);
  const std::string admins = R"({"IntervalToKill": 1234})";
  std::ofstream(plugin_dir / "config.json") << admins;
  for (int time = 0; time < 2; ++time) {
    outcome = run("examples/demo.json");  // it brings a config of its own
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("never replaces or removes"), std::string::npos)
        << outcome.output;
    EXPECT_EQ(ReadFile(plugin_dir / "config.json"), admins);
    outcome = run("tests/data/scenarios/no_config.json");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(ReadFile(plugin_dir / "config.json"), admins);
  }
}

struct MalformedCase {
  const char* name;
  const char* scenario;
  const char* message;  // must appear in the refusal
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

// A malformed scenario is refused with the event index and field, and nothing runs: the
// server folder is not even made.
TEST_P(MalformedScenarioTest, RefusedBeforeAnythingRuns) {
  Scratch scratch;
  const fs::path file = scratch.path() / "bad.json";
  std::ofstream(file) << GetParam().scenario;
  const fs::path server = scratch.path() / "server";
  const Outcome outcome = RunSim({"run", file.string(), "--server-dir", server.string()},
                                 scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 2) << outcome.output;
  EXPECT_NE(outcome.output.find(GetParam().message), std::string::npos) << outcome.output;
  EXPECT_FALSE(fs::exists(server));
}

const MalformedCase kMalformed[] = {
    {"NotJson", "{\"until\": 10,", "not valid JSON"},
    {"NoUntil", "{\"events\": []}", "until: is required"},
    {"UnknownTopLevel", "{\"until\": 5, \"evnts\": []}", "evnts: is not a known field"},
    {"BothConfigs", "{\"until\": 5, \"config\": {}, \"config_text\": \"{}\"}",
     "config_text: cannot be given together with config"},
    {"AtBeyondUntil", "{\"until\": 5, \"events\": [{\"at\": 6, \"unload\": true}]}",
     "events[0].at: must be between 0 and 5"},
    {"NoAction", "{\"until\": 5, \"events\": [{\"at\": 1}]}", "events[0]: has no action"},
    {"TwoActions", "{\"until\": 5, \"events\": [{\"at\": 1, \"unload\": true, \"die\": \"x\"}]}",
     "events[0]: has more than one action"},
    {"TeamNotNumber",
     "{\"until\": 5, \"events\": [{\"at\": 0, \"unload\": true}, {\"at\": 1, \"spawn\": "
     "{\"name\": \"a\", \"class\": null, \"team\": \"wild\"}}]}",
     "events[1].spawn.team: must be an integer"},
    {"TeamOutOfRange",
     "{\"until\": 5, \"events\": [{\"at\": 1, \"spawn\": {\"name\": \"a\", \"class\": null, "
     "\"team\": 4294967296}}]}",
     "events[0].spawn.team: must be between"},
    {"MisspeltField",
     "{\"until\": 5, \"events\": [{\"at\": 1, \"spawn\": {\"name\": \"a\", \"class\": null, "
     "\"babby\": true}}]}",
     "events[0].spawn.babby: is not a known field"},
    {"ClassMissing", "{\"until\": 5, \"events\": [{\"at\": 1, \"spawn\": {\"name\": \"a\"}}]}",
     "events[0].spawn.class: is required"},
    {"BadLocation",
     "{\"until\": 5, \"events\": [{\"at\": 1, \"drop_item\": {\"name\": \"e\", \"location\": [1, "
     "2]}}]}",
     "events[0].drop_item.location: must be [x, y, z]"},
    {"UnknownCreature", "{\"until\": 5, \"events\": [{\"at\": 1, \"die\": \"ghost\"}]}",
     "events[0].die: no creature named \"ghost\""},
    {"UsedBeforeSpawn",
     "{\"until\": 9, \"events\": [{\"at\": 5, \"spawn\": {\"name\": \"a\", \"class\": null}}, "
     "{\"at\": 2, \"mate\": {\"creature\": \"a\", \"mate\": null}}]}",
     "events[1].mate.creature: no creature named \"a\" exists by second 2"},
    {"DuplicateName",
     "{\"until\": 9, \"events\": [{\"at\": 1, \"spawn\": {\"name\": \"a\", \"class\": null}}, "
     "{\"at\": 2, \"spawn\": {\"name\": \"a\", \"class\": null}}]}",
     "events[1].spawn.name: a creature named \"a\" already exists"},
    {"FractionAboveOne",
     "{\"until\": 5, \"events\": [{\"at\": 1, \"populate\": {\"count\": 5, \"baby_fraction\": "
     "1.5}}]}",
     "events[0].populate.baby_fraction: must be a number from 0 to 1"},
    {"ConfigNotObject", "{\"until\": 5, \"events\": [{\"at\": 1, \"write_config\": [1]}]}",
     "events[0].write_config: must be an object"},
    {"RconIdText",
     "{\"until\": 5, \"events\": [{\"at\": 1, \"rcon\": {\"command\": \"tw.reload\", \"id\": "
     "\"7\"}}]}",
     "events[0].rcon.id: must be an integer"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MalformedScenarioTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
