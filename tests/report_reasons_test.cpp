// What the report tells an admin beside what happened, on reports built in memory: the label of
// each class, unique within a report; why a creature was not culled, from what its check found
// and the config in force; what the world showed at a mating; and which config the plugin held.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/report/class_label.h"
#include "sim/report/outcomes.h"
#include "sim/report/report.h"

namespace {

using sim::check::ConfigCheck;
using sim::report::CheckSight;
using sim::report::ConfigRecord;
using sim::report::CreatureRecord;
using sim::report::CullOutcomeKey;
using sim::report::Fate;
using sim::report::MatingRecord;
using sim::report::Outcomes;
using sim::report::Report;
using Paths = std::vector<std::optional<std::string>>;
using Verdict = ConfigCheck::Verdict;

// The label cases set mod paths against these game paths. The cull cases expect kRex to count as
// listed by kSparesRex, although that list writes the asset in the Blueprint'...' form without the
// _C suffix.
constexpr const char* kDodo = "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
constexpr const char* kRex = "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C";

// paths and labels are parallel: labels[i] is the expected label for paths[i], and a std::nullopt
// path expects "(no class)".
struct LabelCase {
  const char* name;
  Paths paths;
  std::vector<std::string> labels;
};

class ClassLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Each class is labelled by its name, the game's where the catalog knows the class; classes that
// share one get what tells them apart, and no two labels of a report are alike.
TEST_P(ClassLabelTest, UniqueWithinTheReport) {
  // ClassLabels takes every path of a report at once, because a label depends on which other
  // classes share its name.
  const std::vector<std::string> labels = sim::report::ClassLabels(GetParam().paths);
  EXPECT_EQ(labels, GetParam().labels);
  // The set has the same size as the vector only if no two labels match, so uniqueness is checked
  // apart from the expected list.
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
}

// In OnlyAsManyFoldersAsNeeded, the Birds class already differs in its last folder, so one folder
// is enough for it. The two classes ending in Dodo need two folders each. In
// FoldersOfOneEndTheOthers, "A" ends "X/A", so the first label reaches back to Game/A. Same folder
// and asset falls back to the whole path. A class whose own name already reads "Dodo (Tek)" gets
// "#2".
INSTANTIATE_TEST_SUITE_P(
    Classes, ClassLabelTest,
    ::testing::Values(
        LabelCase{"DistinctNames", {kDodo, kRex, std::nullopt}, {"Dodo", "Rex", "(no class)"}},
        LabelCase{"SameAssetInAMod",
                  {kDodo, "/Game/Mods/Wilds/Dodo/Dodo_Character_BP.Dodo_Character_BP_C", kRex},
                  {"Dodo (Dinos/Dodo)", "Dodo (Wilds/Dodo)", "Rex"}},
        LabelCase{"OnlyAsManyFoldersAsNeeded",
                  {kDodo, "/Game/Mods/Wilds/Dodo/Dodo_Character_BP.Dodo_Character_BP_C",
                   "/Game/Mods/Birds/Dodo_Character_BP.Dodo_Character_BP_C"},
                  {"Dodo (Dinos/Dodo)", "Dodo (Wilds/Dodo)", "Dodo (Birds)"}},
        LabelCase{"FoldersOfOneEndTheOthers",
                  {"/Game/A/Dodo_Character_BP.Dodo_Character_BP_C",
                   "/Game/X/A/Dodo_Character_BP.Dodo_Character_BP_C"},
                  {"Dodo (Game/A)", "Dodo (X/A)"}},
        LabelCase{"NamesOfTheGame",
                  {kDodo,
                   "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP_Aberrant."
                   "Dodo_Character_BP_Aberrant_C",
                   "/Game/PrimalEarth/Dinos/Rex/BionicRex_Character_BP.BionicRex_Character_BP_C"},
                  {"Dodo", "Aberrant Dodo", "Tek Rex"}},
        LabelCase{"SameFolderOtherAsset",
                  {"/Game/Mods/X/Dodo_Character_BP.Dodo_Character_BP_C",
                   "/Game/Mods/X/Dodo_Character_BP_Fancy.Dodo_Character_BP_Fancy_C"},
                  {"Dodo (Dodo_Character_BP)", "Dodo (Dodo_Character_BP_Fancy)"}},
        LabelCase{"SameFolderAndAsset",
                  {"/Game/A/Dodo_Character_BP.Dodo_Character_BP_C",
                   "/Game/A/Dodo_Character_BP.Dodo_Character_BP_C2"},
                  {"Dodo (/Game/A/Dodo_Character_BP.Dodo_Character_BP_C)",
                   "Dodo (/Game/A/Dodo_Character_BP.Dodo_Character_BP_C2)"}},
        LabelCase{"NameWrittenLikeALabel",
                  {"/Game/Dinos/Dodo_Character_BP.Dodo_Character_BP_C",
                   "/Game/Tek/Dodo_Character_BP.Dodo_Character_BP_C", "/Game/Z/Dodo (Tek).X_C"},
                  {"Dodo (Dinos)", "Dodo (Tek)", "Dodo (Tek) #2"}},
        LabelCase{"NoFolders",
                  {"Dodo_Character_BP.Dodo_Character_BP_C", kDodo},
                  {"Dodo (Dodo_Character_BP.Dodo_Character_BP_C)", "Dodo (Dodo)"}},
        LabelCase{"None", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A config.json of the run: its text, whether a reload read it, and the verdict.
struct Config {
  // The full text of the file as written during the run.
  std::string text;
  // true when a tw.reload read this file; false when it was only written and waits for a reload.
  bool reload = false;
  // The check's verdict on the text. A refused file never replaces the config in force.
  Verdict verdict = Verdict::kAccepted;
};

constexpr const char* kSparesRex =
    R"({"IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'"]})";
constexpr const char* kCullsAdults = R"({"KillEvenIfAdultDino": true})";

// Builds a report with one ConfigRecord per entry in order. Reload entries are marked as coming
// from the console. loaded sets whether the plugin is counted as loaded at all.
Report RunWith(const std::vector<Config>& configs, bool loaded = true) {
  Report report;
  report.plugin_loaded = loaded;
  std::int64_t at = 0;
  for (const Config& c : configs) {
    ConfigRecord record;
    // Records are 10 s apart from 0, so the second file is at 10 s and the third at 20 s. The
    // refused-reload standing's "since 10 s" comes from here.
    record.at = at;
    at += 10;
    // The text is shared through a pointer to const, so records of the same text need not hold
    // separate copies.
    record.text = std::make_shared<const std::string>(c.text);
    record.check.verdict = c.verdict;
    if (c.reload) record.reload = "console";
    report.configs.push_back(record);
  }
  return report;
}

// One creature whose outcome follows from the configs of the run, its class, its fate and what its
// last check saw.
struct CullCase {
  const char* name;
  std::vector<Config> configs;
  const char* class_path;
  Fate fate;
  CheckSight checked;  // at -1: no check found it
  const char* outcome;
  std::string why;
};

class CullOutcomeTest : public ::testing::TestWithParam<CullCase> {};

// A creature the plugin did not cull is counted, and described, by what its last check found
// and the config in force then; a creature the plugin culled needs no reason.
TEST_P(CullOutcomeTest, FromTheCheckAndTheConfigInForce) {
  // Each case builds its own report from scratch, so no state is carried between cases.
  const CullCase& c = GetParam();
  Report report = RunWith(c.configs);
  CreatureRecord creature;
  creature.name = "c";
  // ClassId gives the report's id for the path. The outcome later compares that class with the
  // IgnoreDinos list of the config in force.
  creature.class_id = report.ClassId(std::string(c.class_path));
  creature.fate = c.fate;
  creature.checked = c.checked;
  // Outcomes reads the report's config records. Of() picks the category, and Why() gives the
  // admin-facing text for the same creature.
  const Outcomes outcomes(report);
  EXPECT_STREQ(CullOutcomeKey(outcomes.Of(creature)), c.outcome);
  EXPECT_EQ(outcomes.Why(creature), c.why);
}

// The team value the cases treat as wild. Any other team, such as Checked(7, ...), is described as
// "tamed (team 7)".
constexpr std::int32_t kWild = 2000000000;
// Every sight is at 300 s, the time each expected text quotes. configs_seen counts the config
// records the check had reached: with two files, 1 means the first and 2 means the second. Only a
// reloaded, accepted file replaces the one before.
CheckSight Checked(std::int32_t team, bool baby, std::uint32_t configs_seen = 1,
                   bool dead = false) {
  // Brace order is check time, team, configs_seen, baby, dead.
  return {300, team, configs_seen, baby, dead};
}

// Worked pair: AdultBeforeTheReload sees 1 config, "{}", so an adult is no target.
// AdultAfterTheReload sees 2, so KillEvenIfAdultDino is true, and surviving is "unexplained".
// WrittenButNotReloaded and ReloadRefused also see 2 but stay on "{}", because that file never
// took effect. A tamed Rex reports taming before IgnoreDinos, and a culled fate needs no reason.
INSTANTIATE_TEST_SUITE_P(
    Creatures, CullOutcomeTest,
    ::testing::Values(
        CullCase{"Culled",
                 {{kSparesRex}},
                 kDodo,
                 Fate::kCulledDestroyed,
                 Checked(kWild, true),
                 "culled_destroyed",
                 ""},
        CullCase{"IgnoredClass",
                 {{kSparesRex}},
                 kRex,
                 Fate::kAlive,
                 Checked(kWild, true),
                 "spared_by_ignore_dinos",
                 "spared by IgnoreDinos at its check at 300 s"},
        CullCase{"Tamed",
                 {{kSparesRex}},
                 kDodo,
                 Fate::kAlive,
                 Checked(7, true),
                 "not_a_target",
                 "not a target at its check at 300 s: tamed (team 7)"},
        CullCase{"TamedOfAnIgnoredClass",
                 {{kSparesRex}},
                 kRex,
                 Fate::kAlive,
                 Checked(7, true),
                 "not_a_target",
                 "not a target at its check at 300 s: tamed (team 7)"},
        CullCase{"WildAdult",
                 {{kSparesRex}},
                 kDodo,
                 Fate::kAlive,
                 Checked(kWild, false),
                 "not_a_target",
                 "not a target at its check at 300 s: an adult, and KillEvenIfAdultDino is false"},
        CullCase{"WildAdultWhileAdultsAreCulled",
                 {{kCullsAdults}},
                 kDodo,
                 Fate::kAlive,
                 Checked(kWild, false),
                 "unexplained",
                 "not culled, though at its check at 300 s it was wild, an adult with "
                 "KillEvenIfAdultDino true, and IgnoreDinos did not list its class (see the "
                 "plugin log)"},
        CullCase{"AdultBeforeTheReload",
                 {{"{}"}, {kCullsAdults, true}},
                 kDodo,
                 Fate::kAlive,
                 Checked(kWild, false, 1),
                 "not_a_target",
                 "not a target at its check at 300 s: an adult, and KillEvenIfAdultDino is false"},
        CullCase{"AdultAfterTheReload",
                 {{"{}"}, {kCullsAdults, true}},
                 kDodo,
                 Fate::kAlive,
                 Checked(kWild, false, 2),
                 "unexplained",
                 "not culled, though at its check at 300 s it was wild, an adult with "
                 "KillEvenIfAdultDino true, and IgnoreDinos did not list its class (see the "
                 "plugin log)"},
        CullCase{"WrittenButNotReloaded",
                 {{"{}"}, {kCullsAdults}},
                 kDodo,
                 Fate::kAlive,
                 Checked(kWild, false, 2),
                 "not_a_target",
                 "not a target at its check at 300 s: an adult, and KillEvenIfAdultDino is false"},
        CullCase{
            "ReloadRefused",
            {{"{}"},
             {R"({"KillEvenIfAdultDino": true, "IntervalToKill": "x"})", true, Verdict::kRefused}},
            kDodo,
            Fate::kAlive,
            Checked(kWild, false, 2),
            "not_a_target",
            "not a target at its check at 300 s: an adult, and KillEvenIfAdultDino is false"},
        CullCase{"IgnoreListUnreadable",
                 {{R"({"IgnoreDinos": [1]})", false, Verdict::kRefused}},
                 kDodo,
                 Fate::kAlive,
                 Checked(kWild, true),
                 "unexplained",
                 "not culled; at its check at 300 s the config in force could not be read: "
                 "IgnoreDinos[0]: type must be string, but is number"},
        CullCase{"DeadAtItsCheck",
                 {{kSparesRex}},
                 kDodo,
                 Fate::kDied,
                 Checked(kWild, true, 1, true),
                 "gone",
                 "dead at its check at 300 s"},
        CullCase{"GoneBeforeAnyCheck",
                 {{kSparesRex}},
                 kDodo,
                 Fate::kDestroyed,
                 CheckSight{},
                 "gone",
                 "gone before a cull check found it"},
        CullCase{"NotCheckedByTheEnd",
                 {{kSparesRex}},
                 kDodo,
                 Fate::kAlive,
                 CheckSight{},
                 "not_checked",
                 "no cull check found it by the end"},
        CullCase{"IgnoredThenDied",
                 {{kSparesRex}},
                 kRex,
                 Fate::kDied,
                 Checked(kWild, true),
                 "spared_by_ignore_dinos",
                 "spared by IgnoreDinos at its check at 300 s"}),
    [](const auto& info) { return std::string(info.param.name); });

// The gate allows at most 2 dropped eggs within 1000 game units. The reason texts print this as
// "1,000 game units (10 m)", at 100 units per metre.
constexpr const char* kGate =
    R"({"DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 2,
        "CheckForEggsRange": 1000.0}})";

// key is the reason category, and text is the sentence shown for it.
struct MatingCase {
  const char* name;
  const char* config;
  MatingRecord mating;
  const char* key;
  std::string text;
};

// A mating of `creature` (an egg-layer with a place) with `eggs` counted, as it went.
MatingRecord Mating(bool proceeded, std::optional<std::size_t> eggs,
                    const char* creature = "layer") {
  // Every precondition holds here: a named creature that lays eggs, has a place and saw one
  // config. Each case then breaks just one of them, or varies the egg count.
  MatingRecord m;
  // An empty creature name reads as "DoMate was called on no creature" (see the NoCreature case).
  m.creature = creature;
  m.mate = "partner";
  m.proceeded = proceeded;
  m.lays_eggs = true;
  m.located = true;
  m.configs_seen = 1;
  // std::nullopt means no eggs were counted, as when the gate is off or the creature has no place.
  m.eggs_in_range = eggs;
  return m;
}

// Takes the record by value, applies the change to that copy and returns it, so a case can
// override one field inline.
template <class Change>
MatingRecord With(MatingRecord m, Change change) {
  change(m);
  return m;
}

class MatingReasonTest : public ::testing::TestWithParam<MatingCase> {};

// Each mating is told with what the world and the config in force showed; where that does not
// fit what the plugin decided, the reason says so instead of guessing.
TEST_P(MatingReasonTest, WhatTheWorldShowed) {
  // Each case has one config at 0 s. Mating() sets configs_seen to 1, so that config is the one in
  // force.
  const MatingCase& c = GetParam();
  const Report report = RunWith({{c.config}});
  const sim::report::MatingReason reason = Outcomes(report).ReasonOf(c.mating);
  EXPECT_STREQ(reason.key, c.key);
  EXPECT_EQ(reason.text, c.text);
}

// A refusal at the maximum is explained, because 2 counted against a maximum of 2 stops the
// mating. A mating that went ahead with 3 counted, or was refused with only 1, does not fit the
// decision and gets "unexplained". An absent MaxDroppedEggsNearby reads as -1, and an absent
// CheckForEggsRange as 0; either turns the gate off. 1500.5 units print as 15.005 m.
INSTANTIATE_TEST_SUITE_P(
    Matings, MatingReasonTest,
    ::testing::Values(
        MatingCase{"EggsUnderTheMaximum", kGate, Mating(true, 1), "eggs_counted",
                   "1 dropped egg that would hatch lies within 1,000 game units (10 m) of layer; "
                   "the maximum "
                   "is 2"},
        MatingCase{"EggsAtTheMaximum", kGate, Mating(false, 2), "eggs_counted",
                   "2 dropped eggs that would hatch lie within 1,000 game units (10 m) of layer; "
                   "the maximum "
                   "is 2"},
        MatingCase{"NoEggsInAFractionalRange",
                   R"({"DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 1,
                       "CheckForEggsRange": 1500.5}})",
                   Mating(true, 0), "eggs_counted",
                   "no dropped egg that would hatch lies within 1500.5 game units (15.005 m) of "
                   "layer; the "
                   "maximum is 1"},
        MatingCase{"PluginNotLoaded", kGate,
                   With(Mating(true, 5), [](MatingRecord& m) { m.plugin_loaded = false; }),
                   "plugin_not_loaded", "the plugin was not loaded"},
        MatingCase{"NoCreature", kGate, Mating(true, std::nullopt, ""), "no_creature",
                   "DoMate was called on no creature"},
        MatingCase{
            "NoEggClass", kGate,
            With(Mating(true, std::nullopt, "wolf"), [](MatingRecord& m) { m.lays_eggs = false; }),
            "no_egg_class", "wolf has no egg class"},
        MatingCase{"GateSwitchedOff", R"({"DroppedEggs": {"MaxDroppedEggsNearby": 2}})",
                   Mating(true, 9), "gate_off",
                   "the gate is off in the config in force: LimitDroppedEggCount is false"},
        MatingCase{"NoMaximum",
                   R"({"DroppedEggs": {"LimitDroppedEggCount": true, "CheckForEggsRange": 9}})",
                   Mating(true, 9), "gate_off",
                   "the gate is off in the config in force: MaxDroppedEggsNearby is -1"},
        MatingCase{"NoRange",
                   R"({"DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 2}})",
                   Mating(true, std::nullopt), "gate_off",
                   "the gate is off in the config in force: CheckForEggsRange is 0 (0 or less "
                   "turns it off)"},
        MatingCase{
            "MaximumUnreadable",
            R"({"DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": "2"}})",
            Mating(true, std::nullopt), "config_unreadable",
            "the config in force cannot be read: DroppedEggs.MaxDroppedEggsNearby: type "
            "must be number, but is string"},
        MatingCase{"NoPlace", kGate,
                   With(Mating(true, std::nullopt), [](MatingRecord& m) { m.located = false; }),
                   "no_location", "layer has no place in the world (no root component)"},
        MatingCase{"RefusedUnderTheMaximum", kGate, Mating(false, 1), "unexplained",
                   "1 dropped egg that would hatch lies within 1,000 game units (10 m) of layer; "
                   "the maximum "
                   "is 2, which does not explain it (see the plugin log)"},
        MatingCase{"ProceededAtTheMaximum", kGate, Mating(true, 3), "unexplained",
                   "3 dropped eggs that would hatch lie within 1,000 game units (10 m) of layer; "
                   "the maximum "
                   "is 2, which does not explain it (see the plugin log)"},
        MatingCase{"RefusedWithTheGateOff", "{}", Mating(false, 3), "unexplained",
                   "the gate is off in the config in force: LimitDroppedEggCount is false, which "
                   "does not explain it (see the plugin log)"}),
    [](const auto& info) { return std::string(info.param.name); });

// in_force is the index of the record in force after the last one, or none when the plugin was not
// loaded. standings holds one expected text per record.
struct StandingCase {
  const char* name;
  bool loaded;
  std::vector<Config> configs;
  std::optional<std::size_t> in_force;  // at the end
  std::vector<std::string> standings;
};

class ConfigStandingTest : public ::testing::TestWithParam<StandingCase> {};

// The plugin holds the file it loaded with, then each one a reload took; a written file waits for
// a reload, and a refused reload keeps what was in force.
TEST_P(ConfigStandingTest, LoadedWithThenTakenByReloads) {
  // Passing report.configs.size() asks which record is in force after every record of the run.
  const StandingCase& c = GetParam();
  const Report report = RunWith(c.configs, c.loaded);
  EXPECT_EQ(sim::report::IndexOfConfigInForce(report, report.configs.size()), c.in_force);
  std::vector<std::string> standings;
  for (std::size_t i = 0; i < report.configs.size(); ++i) {
    // Each record gets a standing of its own, so an earlier file's text does not change when later
    // files come.
    standings.push_back(sim::report::ConfigStanding(report, i));
  }
  EXPECT_EQ(standings, c.standings);
}

// With the plugin not loaded, no record has a standing, not even a reload. In WrittenThenReloaded,
// file 1 is only written and waits, and file 2's reload takes over. In ReloadRefused, file 2 is
// refused, so file 1, loaded at 10 s, stays in force.
INSTANTIATE_TEST_SUITE_P(
    Runs, ConfigStandingTest,
    ::testing::Values(
        StandingCase{"LoadedWithIt", true, {{"{}"}}, 0, {"the plugin loaded with it"}},
        StandingCase{"NotLoaded", false, {{"{"}, {"{}", true}}, std::nullopt, {"", ""}},
        StandingCase{"WrittenThenReloaded",
                     true,
                     {{"{}"}, {"{}"}, {"{}", true}},
                     2,
                     {"the plugin loaded with it", "in force only once a tw.reload takes it",
                      "in force from here"}},
        StandingCase{"ReloadRefused",
                     true,
                     {{"{}"}, {"{}", true}, {"[", true, Verdict::kRefused}},
                     1,
                     {"the plugin loaded with it", "in force from here",
                      "refused: the config in force since 10 s stays"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
