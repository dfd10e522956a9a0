// What the plugin does with the file it finds at load, on the real plugin library: a file with
// values its readers would refuse still loads (and says so), a missing or broken file does not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kProblemsLead = "Config problems at load (fix the file and run tw.reload): ";

struct LoadCase {
  const char* label;
  const char* file;
  const char* problems;   // what follows kProblemsLead in the one line Load writes
  const char* contained;  // the line of the contained failure a creature or a mating meets
  bool baby_spared;       // a wild baby is still alive long after any interval
  bool mating_refused;    // an egg-layer's mating with an egg beside it
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

// The gate switched on: one counted egg within 100 units refuses a mating.
constexpr const char* kGateOn =
    R"("DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 1,
                       "CheckForEggsRange": 100})";

class LoadFailureTest : public SimTest {};

class LoadWithProblemsTest : public SimTest, public ::testing::WithParamInterface<LoadCase> {};

// The file loads: the command and both detours are there, one critical line names every problem,
// and each bad setting fails only where it is read, sparing the creature or letting the mating
// proceed. Once the file is mended, "tw.reload" takes it and culling follows it.
TEST_P(LoadWithProblemsTest, LoadsNamesTheProblemsAndContainsEachBadRead) {
  const LoadCase& c = GetParam();
  std::string file = c.file;
  if (const auto at = file.find("%GATE%"); at != std::string::npos) file.replace(at, 6, kGateOn);
  WriteConfig(file);
  ASSERT_TRUE(LoadPlugin()) << load_error();
  EXPECT_THAT(host().TakeJournal(),
              ElementsAre("RegisterConsoleCommand tw.reload", "RegisterRconCommand tw.reload",
                          "InstallHook APrimalDinoCharacter.BeginPlay",
                          "InstallHook APrimalDinoCharacter.DoMate"));
  ASSERT_THAT(PluginLogLines(), ElementsAre(HasSubstr(std::string("[Tarnwick][critical] ") +
                                                      kProblemsLead + c.problems)));
  EXPECT_THAT(PluginLogLines()[0], testing::EndsWith(c.problems));

  APrimalDinoCharacter* baby = SpawnAndBeginPlay(WildBaby("baby"));
  sim::CreatureSpec layer_spec = WildBaby("layer");
  layer_spec.team = 7;
  layer_spec.lays_eggs = true;
  APrimalDinoCharacter* layer = game().Spawn(layer_spec);
  sim::DroppedItemSpec egg;
  egg.name = "egg";
  egg.location = {10, 0, 0};
  egg.hatches = u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
  game().Drop(egg);
  game().Mate(layer, nullptr);
  EXPECT_EQ(game().actions().back().kind == sim::GameAction::kMatingRan, !c.mating_refused);
  Advance(400);
  EXPECT_STREQ(sim::Game::StateOf(baby), c.baby_spared ? "alive" : "destroyed");
  const auto lines = PluginLogLines();
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.end()),
              Contains(testing::EndsWith(std::string("[Tarnwick][critical] ") + c.contained)))
      << "a bad setting that was read is logged where it failed, by its name";

  WriteConfig(R"({"IntervalToKill": 5})");
  AShooterPlayerController* admin = game().AddPlayer("admin", true);
  EXPECT_EQ(host().commands().Console(admin, "tw.reload"), sim::Dispatch::kRan);
  EXPECT_EQ(game().TakeChat().at(0).text, "Tarnwick: Reloaded config");
  APrimalDinoCharacter* later = SpawnAndBeginPlay(WildBaby("later"));
  Advance(5);
  EXPECT_STREQ(sim::Game::StateOf(later), "destroyed");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadWithProblemsTest,
    ::testing::Values(
        LoadCase{"IntervalString", R"({"IntervalToKill": "300", %GATE%})",
                 "IntervalToKill: type must be number, but is string",
                 "BeginPlay: no cull check scheduled: IntervalToKill: type must be number, but is "
                 "string",
                 true, true},
        LoadCase{"IntervalBeyond32Bits", R"({"IntervalToKill": 4294967297, %GATE%})",
                 "IntervalToKill: 4294967297 is outside the signed 32-bit range",
                 "BeginPlay: no cull check scheduled: IntervalToKill: 4294967297 is outside the "
                 "signed 32-bit range",
                 true, true},
        LoadCase{"KillAdultsNumber",
                 R"({"IntervalToKill": 1, "KillEvenIfAdultDino": 1, )"
                 "\n"
                 R"( %GATE%})",
                 "KillEvenIfAdultDino: type must be boolean, but is number",
                 "A scheduled check failed and was dropped: KillEvenIfAdultDino: type must be "
                 "boolean, but is number",
                 true, true},
        LoadCase{"IgnoreString", R"({"IntervalToKill": 1, "IgnoreDinos": "Dodo", %GATE%})",
                 "IgnoreDinos: type must be array, but is string",
                 "A scheduled check failed and was dropped: IgnoreDinos: type must be array, but "
                 "is string",
                 true, true},
        LoadCase{"DestroyString", R"({"IntervalToKill": 1, "KillInsteadOfDestroy": "no"})",
                 "KillInsteadOfDestroy: type must be boolean, but is string",
                 "A scheduled check failed and was dropped: KillInsteadOfDestroy: type must be "
                 "boolean, but is string",
                 true, false},
        LoadCase{"GroupNumber", R"({"IntervalToKill": 1, "DroppedEggs": 5})",
                 "DroppedEggs: type must be object, but is number",
                 "DoMate: the egg check failed, mating allowed: DroppedEggs: type must be object, "
                 "but is number",
                 false, false},
        LoadCase{"GateSwitchString",
                 R"({"IntervalToKill": 1, "DroppedEggs": {"LimitDroppedEggCount": "yes"}})",
                 "DroppedEggs.LimitDroppedEggCount: type must be boolean, but is string",
                 "DoMate: the egg check failed, mating allowed: DroppedEggs.LimitDroppedEggCount: "
                 "type must be boolean, but is string",
                 false, false},
        LoadCase{"GateMaximumNull",
                 R"({"IntervalToKill": 1, "DroppedEggs": {"LimitDroppedEggCount": true,
                     "MaxDroppedEggsNearby": null, "CheckForEggsRange": 100}})",
                 "DroppedEggs.MaxDroppedEggsNearby: type must be number, but is null",
                 "DoMate: the egg check failed, mating allowed: DroppedEggs.MaxDroppedEggsNearby: "
                 "type must be number, but is null",
                 false, false},
        LoadCase{"GateRangeString",
                 R"({"IntervalToKill": 1, "DroppedEggs": {"LimitDroppedEggCount": true,
                     "MaxDroppedEggsNearby": 1, "CheckForEggsRange": "100"}})",
                 "DroppedEggs.CheckForEggsRange: type must be number, but is string",
                 "DoMate: the egg check failed, mating allowed: DroppedEggs.CheckForEggsRange: "
                 "type must be number, but is string",
                 false, false},
        LoadCase{"SeveralProblems",
                 R"({"IgnoreDinos": ["x", 3], "KillInsteadOfDestroy": "no",
                     "DroppedEggs": [true]})",
                 "IgnoreDinos[1]: type must be string, but is number; "
                 "KillInsteadOfDestroy: type must be boolean, but is string; "
                 "DroppedEggs: type must be object, but is array",
                 "A scheduled check failed and was dropped: IgnoreDinos[1]: type must be string, "
                 "but is number",
                 true, false},
        LoadCase{"DocumentArray", "[1, 2]", "config.json: type must be object, but is array",
                 "BeginPlay: no cull check scheduled: config.json: type must be object, but is "
                 "array",
                 true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A file with more problems than a line should hold names the first ten and counts the rest.
TEST_F(LoadFailureTest, LongListOfProblemsIsCut) {
  WriteConfig(R"({"IgnoreDinos": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]})");
  ASSERT_TRUE(LoadPlugin()) << load_error();
  const auto lines = PluginLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr(": IgnoreDinos[0]: type must be string, but is number; "));
  EXPECT_THAT(lines[0], testing::EndsWith("IgnoreDinos[9]: type must be string, but is number; "
                                          "and 2 more"));
}

// A missing file and text that is not JSON still fail the attach, and the line says which file.
TEST_F(LoadFailureTest, MissingOrBrokenFileFailsTheAttachNamingThePath) {
  for (const char* text : {static_cast<const char*>(nullptr), "{\"IntervalToKill\": 5,"}) {
    if (text) {
      WriteConfig(text);
    } else {
      RemoveConfig();
    }
    EXPECT_FALSE(LoadPlugin());
    const auto lines = PluginLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(text ? "Load failed: [json.exception.parse_error.101]"
                                         : "Load failed: Can't open config.json"));
    // The path as the plugin makes it: the host's current directory, then its own part.
    EXPECT_THAT(lines[0], testing::EndsWith("(file " + server_dir().string() +
                                            "/ArkApi/Plugins/Tarnwick/config.json)"));
    EXPECT_TRUE(host().commands().empty());
    EXPECT_TRUE(host().hooks().empty());
    host().recording().TakeLines();
  }
}

}  // namespace
}  // namespace tw_test
