// `tarnwick-sim preview` through the real plugin: its world spares exactly what the config lists
// (and culls by the config's other settings), the classes an entry names, rightly or not, are in
// it, and the egg-laying pair's matings are refused from the config's maximum of eggs on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/catalog/catalog.h"
#include "sim/check/config_lint.h"
#include "tests/support/sim_process.h"

namespace {

using nlohmann::json;
using tw_test::Contains;
using tw_test::Scratch;

std::string EntryOf(const char* name) {
  return sim::catalog::IgnoreEntryOf(*sim::catalog::Catalog::Game().Named(name).front());
}

// The run's report of `preview` on `config`.
json Preview(const json& config, std::string* output = nullptr) {
  Scratch scratch;
  const std::string file = tw_test::WriteFile(scratch, "config.json", config.dump());
  const auto report = scratch.path() / "report.json";
  const tw_test::Outcome outcome =
      tw_test::RunSim({"preview", file, "--report", report.string()}, scratch.path() / "out.txt");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  if (output) *output = outcome.output;
  return json::parse(tw_test::ReadFile(report));
}

struct PreviewCase {
  const char* name;
  json config;
  std::vector<std::string> classes;  // in the world besides the common ones, by catalog name
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

const std::string kMod = "Blueprint'/Game/Mods/Foo/Foo_BP.Foo_BP'";

const PreviewCase kCases[] = {
    {"NoList", json::object(), {}},
    {"OneEntry", {{"IgnoreDinos", {EntryOf("Rex")}}}, {"Rex"}},
    {"TwoEntries", {{"IgnoreDinos", {EntryOf("Tek Rex"), EntryOf("Dodo")}}}, {"Tek Rex", "Dodo"}},
    {"MistakenEntries", {{"IgnoreDinos", {"Tek Rex", "alpha rex, dodo"}}}, {"Tek Rex", "Alpha Rex"}},
    {"ModEntry", {{"IgnoreDinos", {kMod}}}, {}},
    {"AdultsToo",
     {{"KillEvenIfAdultDino", true},
      {"KillInsteadOfDestroy", true},
      {"IntervalToKill", 60},
      {"IgnoreDinos", {EntryOf("Parasaur")}}},
     {"Parasaur"}},
};

class PreviewWorldTest : public ::testing::TestWithParam<PreviewCase> {};

// Every wild baby (and, with KillEvenIfAdultDino, every wild adult) is culled unless its class's
// entry is listed, by the config's means and at its IntervalToKill; tamed creatures never are.
TEST_P(PreviewWorldTest, SparesExactlyWhatTheConfigLists) {
  const PreviewCase& c = GetParam();
  const json report = Preview(c.config);
  std::vector<std::string> listed;
  for (const json& entry : c.config.value("IgnoreDinos", json::array())) listed.push_back(entry);
  const bool adults = c.config.value("KillEvenIfAdultDino", false);
  const std::int64_t interval = c.config.value("IntervalToKill", 300);
  const std::string culled = c.config.value("KillInsteadOfDestroy", false) ? "dead" : "destroyed";
  std::vector<std::string> seen;
  for (const auto& [name, creature] : report["creatures"].items()) {
    if (creature["class"] == sim::catalog::Catalog::Game().Named("Dodo").front()->class_path &&
        !Contains(name, ":")) {
      continue;  // the egg-laying pair
    }
    const std::string class_path = creature["class"];
    const bool spared = std::find(listed.begin(), listed.end(),
                                  sim::check::BlueprintPathFor(class_path)) != listed.end();
    const bool wild = creature["team"] == 2000000000;
    const bool target = wild && (creature["baby"] == true || adults);
    SCOPED_TRACE(name);
    if (target && !spared) {
      EXPECT_EQ(creature["state"], culled);
      EXPECT_EQ(creature["at"], interval);
    } else {
      EXPECT_EQ(creature["state"], "alive");
    }
    if (const auto* named = sim::catalog::Catalog::Game().ByPath(class_path)) {
      seen.push_back(named->name);
    }
  }
  for (const std::string& name : c.classes) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
  }
  for (const std::string& path : sim::catalog::CommonIslandClasses()) {
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        sim::catalog::Catalog::Game().ByPath(path)->name),
              seen.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Configs, PreviewWorldTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pair mates once with no egg near and once after each egg dropped inside the range; two
// eggs outside never count. Refused from the maximum on while the gate is on; never while off.
TEST(PreviewMatings, RefusedFromTheMaximumOn) {
  const struct {
    json eggs;
    std::vector<std::string> results;
  } cases[] = {
      {{{"LimitDroppedEggCount", true}, {"MaxDroppedEggsNearby", 3}, {"CheckForEggsRange", 800}},
       {"proceeded", "proceeded", "proceeded", "refused"}},
      {{{"LimitDroppedEggCount", true}, {"MaxDroppedEggsNearby", 1}, {"CheckForEggsRange", 15}},
       {"proceeded", "refused"}},
      {{{"LimitDroppedEggCount", false}, {"MaxDroppedEggsNearby", 2}, {"CheckForEggsRange", 800}},
       {"proceeded", "proceeded", "proceeded"}},
  };
  for (const auto& c : cases) {
    std::string output;
    const json report = Preview({{"DroppedEggs", c.eggs}}, &output);
    std::vector<std::string> results;
    for (const json& mating : report["matings"]) results.push_back(mating["result"]);
    EXPECT_EQ(results, c.results) << c.eggs.dump();
    EXPECT_TRUE(Contains(output, "CheckForEggsRange " + c.eggs["CheckForEggsRange"].dump()))
        << output;
  }
}

// `run --config` says when the scenario's own config writes take the file's place.
TEST(RunWithConfig, SaysWhenTheScenarioReplacesTheFile) {
  Scratch scratch;
  const std::string config = tw_test::WriteFile(scratch, "my.json", "{}");
  const tw_test::Outcome run = tw_test::RunSim(
      {"run", "examples/demo.json", "--config", config}, scratch.path() / "out.txt");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Contains(run.output, "Note: the scenario changes config.json at 310 s (write_config)"))
      << run.output;
  EXPECT_TRUE(Contains(run.output, "tarnwick-sim preview " + config)) << run.output;
}

}  // namespace
