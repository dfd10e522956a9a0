// The IgnoreDinos rule and its advice, called directly and then proved on the plugin: every entry
// that breaks the rule gets a warning naming the part that is wrong; every corrected string the
// lint offers passes `check` with no warning and, in a run, really spares the creature, while the
// entry it mends does not. Also: the warnings about the raw text agree with what the plugin's
// reader makes of it, standard input and several files in one `check`, and a deep file read
// without recursion.
#include "sim/check/config_lint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/check/config_text_lint.h"
#include "sim/check/ignore_dinos_lint.h"
#include "sim/scenario/scenario.h"
#include "src/core/config_rules.h"
#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sim::server::BlueprintPathFor;
using sim::server::CheckConfigText;
using sim::server::ConfigCheck;
using sim::server::DefaultPopulateClasses;
using sim::server::ExamineIgnoreEntry;
using sim::server::GameClassOf;
using sim::server::IgnoreEntryAdvice;
using sim::server::LintConfigText;
using sim::server::RunCheckCommand;
using tw_test::Contains;
using tw_test::Scratch;

constexpr const char* kModClass = "/Game/Mods/Foo/Foo_BP.Foo_BP_C";

std::string PathOf(const char* creature) {
  for (const std::string& path : DefaultPopulateClasses()) {
    if (Contains(path, std::string("/") + creature + "/")) return BlueprintPathFor(path);
  }
  return "";
}

std::string IgnoreList(const std::vector<std::string>& entries) {
  return json{{"IgnoreDinos", entries}}.dump();
}

// ---- the rule against the plugin's builder -----------------------------------------------------

// A class of the game's form, built into a blueprint path by the plugin's own builder, is an
// entry the rule takes back to that very class, with no warning.
TEST(IgnoreEntryRule, EveryGameClassBuiltByThePluginPasses) {
  std::vector<std::string> classes = DefaultPopulateClasses();
  classes.insert(classes.end(), {kModClass, "/Game/A.A_C", "/Game/Mods/X/Foo_C.Foo_C_C",
                                 "/Game/Mods/Drache/Dräche_BP.Dräche_BP_C"});
  for (const std::string& class_path : classes) {
    const std::string entry = BlueprintPathFor(class_path);
    EXPECT_EQ(GameClassOf(entry), class_path) << entry;
    EXPECT_TRUE(ExamineIgnoreEntry(entry, {}).faults.empty()) << entry;
  }
}

// Class paths of another form give entries that no class of the game can match: the rule finds
// no class for them.
TEST(IgnoreEntryRule, OtherFormsHaveNoGameClass) {
  for (const char* class_path :
       {"/game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C",
        "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP",
        "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP_C", "/Game/Mods/Foo/Foo_BP.Bar_BP_C",
        "/Game/Mods//Foo_BP.Foo_BP_C", "/Game/Primal Earth/Foo_BP.Foo_BP_C",
        "/Script/ShooterGame.PrimalDinoCharacter", "Rex_Character_BP_C", "/Game/.A_C", ""}) {
    EXPECT_EQ(GameClassOf(BlueprintPathFor(class_path)), std::nullopt) << class_path;
  }
}

// An entry that equals the blueprint path of a class the run spawns matches it, whatever its
// form: no warning for a path a scenario really uses.
TEST(IgnoreEntryRule, KnownClassOfAnyFormMatches) {
  const std::string odd = "/Game/<svg onload=alert(1)>/X_BP.X_BP_C";
  EXPECT_FALSE(ExamineIgnoreEntry(BlueprintPathFor(odd), {}).faults.empty());
  EXPECT_TRUE(ExamineIgnoreEntry(BlueprintPathFor(odd), {odd}).faults.empty());
}

// ---- the advice --------------------------------------------------------------------------------

struct AdviceCase {
  const char* name;
  std::string entry;
  std::string fault;                         // a part of the warning naming what is wrong
  std::optional<std::string> corrected;      // none: nothing can be derived
  std::vector<std::string> also_known = {};  // classes the run knows besides the default ones
};

void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.name; }

const std::string kRex = PathOf("Rex");
const std::string kDodo = PathOf("Dodo");
const std::string kStego = PathOf("Stego");
const std::string kTrike = PathOf("Trike");
const std::string kRexBare = "/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP";
const std::string kDodoBare = "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP";
const std::string kStegoBare =
    "/Game/PrimalEarth/Dinos/Stego/Stego_Character_BP.Stego_Character_BP";
const std::string kMod = "Blueprint'/Game/Mods/Foo/Foo_BP.Foo_BP'";

const AdviceCase kAdvice[] = {
    // The mistakes admins make, with the string to write instead.
    {"AllLowerCase", "Blueprint'/game/primalearth/dinos/rex/rex_character_bp.rex_character_bp'",
     "writes /Game/ as /game/", kRex},
    {"NoAssetPart", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP'",
     "lacks the .Rex_Character_BP part", kRex},
    {"PastedSpawnCommand", "admincheat SpawnDino \"Blueprint'" + kStegoBare + "'\" 500 0 0 120",
     "is a pasted command (admincheat SpawnDino \"…\" 500 0 0 120)", kStego},
    {"PastedCommandWithoutQuotes", "admincheat SpawnDino Blueprint'" + kStegoBare + "' 500 0 0 120",
     "is a pasted command", kStego},
    {"ClassNameOnly", "Rex_Character_BP_C", "names Rex_Character_BP_C without the whole path",
     kRex},
    {"SummonCommand", "cheat summon Rex_Character_BP_C", "a pasted command", kRex},
    {"FolderNameOnly", "dodo", "names dodo", kDodo},
    {"CurlyQuotes",
     "Blueprint\u2019/Game/PrimalEarth/Dinos/Trike/Trike_Character_BP.Trike_Character_BP\u2019",
     "uses \u2019 (U+2019) in place of the straight quote", kTrike},
    {"OpeningCurlyQuote", "Blueprint\u2018" + kDodoBare + "\u2019", "U+2018", kDodo},
    {"DoubleQuotes", "Blueprint\"" + kDodoBare + "\"", "uses \" in place of the straight quote",
     kDodo},
    {"ExtraQuotes", "\"Blueprint'" + kDodoBare + "'\"", "extra quote marks", kDodo},
    {"ClassSuffix", "Blueprint'" + kDodoBare + "_C'", "ends in _C", kDodo},
    {"BareClassPath", kDodoBare + "_C", "lacks the Blueprint'...' wrapper", kDodo},
    {"BarePath", kDodoBare, "lacks the Blueprint'...' wrapper", kDodo},
    {"OtherWrapper", "BlueprintGeneratedClass'" + kDodoBare + "_C'",
     "is wrapped in BlueprintGeneratedClass'...'", kDodo},
    {"WrapperWordCase", "blueprint'" + kDodoBare + "'", "writes Blueprint as blueprint", kDodo},
    {"NoOpeningQuote", "Blueprint" + kDodoBare + "'", "lacks the ' after Blueprint", kDodo},
    {"NoClosingQuote", "Blueprint'" + kDodoBare, "lacks the closing '", kDodo},
    {"BlanksAround", " " + kDodo + "\t", "has blanks before or after it", kDodo},
    {"NoBreakSpaceAfter", kDodo + "\u00A0", "has blanks before or after it", kDodo},
    {"BlanksInsideQuotes", "Blueprint' " + kDodoBare + " '", "between the quotes and the path",
     kDodo},
    {"Backslashes",
     "Blueprint'\\Game\\PrimalEarth\\Dinos\\Dodo\\Dodo_Character_BP.Dodo_Character_BP'",
     "uses \\ in place of /", kDodo},
    {"NoLeadingSlash", "Blueprint'Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'",
     "lacks the / before Game/", kDodo},
    {"FileName", "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.uasset'",
     "ends in .uasset", kDodo},
    {"FolderCase", "Blueprint'/Game/PrimalEarth/Dinos/rex/Rex_Character_BP.Rex_Character_BP'",
     "letter case differs from the game's class", kRex},
    {"AssetPartCase", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.rex_character_bp'",
     "has .rex_character_bp after the asset's name", kRex},
    {"ClassSuffixWithoutAssetPart", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP_C'",
     "ends in _C without the .Asset part", kRex},
    // A mod's class the simulator does not know: mended from the entry itself where certain.
    {"ModWithoutAssetPart", "Blueprint'/Game/Mods/Foo/Foo_BP'", "lacks the .Foo_BP part", kMod},
    {"ModGameInLowerCase", "Blueprint'/game/Mods/Foo/Foo_BP.Foo_BP'", "writes /Game/ as /game/",
     kMod},
    {"ModClassSuffix", "Blueprint'/Game/Mods/Foo/Foo_BP.Foo_BP_C'", "ends in _C", kMod},
    // ... and its case from the class a scenario spawns.
    {"ModCaseFromScenario",
     "Blueprint'/Game/mods/foo/foo_bp.foo_bp'",
     "letter case differs",
     kMod,
     {kModClass}},
    {"ModNameFromScenario", "Foo_BP_C", "names Foo_BP_C", kMod, {kModClass}},
    // Nothing to derive: where to copy the path from.
    {"ModAllLowerCase", "Blueprint'/game/mods/foo/foo_bp.foo_bp'", "writes /Game/ as /game/",
     std::nullopt},
    {"ModOtherAssetPart", "Blueprint'/Game/Mods/Foo/Foo_BP.Bar_BP'",
     "has .Bar_BP after the asset's name Foo_BP", std::nullopt},
    {"ModClassOnly", "Blueprint'/Game/Mods/Foo/Foo_BP_C'", "ends in _C without the .Asset part",
     std::nullopt},
    {"BlankInsidePath", "Blueprint'/Game/Primal Earth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'",
     "a blank inside the path", std::nullopt},
    {"EmptyFolder", "Blueprint'/Game/PrimalEarth//Rex/Rex_Character_BP.Rex_Character_BP'",
     "an empty folder or asset name", std::nullopt},
    {"ForbiddenCharacter", "Blueprint'/Game/Mods/Fo?o/Foo_BP.Foo_BP'", "holds ?", std::nullopt},
    {"UnknownName", "Wyvern", "names Wyvern without the whole path", std::nullopt},
    {"NativeClass", "/Script/ShooterGame.PrimalDinoCharacter", "/Script/", std::nullopt},
    {"OnlyBlanks", "  ", "holds only blanks", std::nullopt},
};

class IgnoreAdviceTest : public ::testing::TestWithParam<AdviceCase> {
 protected:
  std::vector<std::string> Known() const {
    std::vector<std::string> known = DefaultPopulateClasses();
    known.insert(known.end(), GetParam().also_known.begin(), GetParam().also_known.end());
    return known;
  }
};

// The warning names the part that is wrong, and the string offered is the one derived.
TEST_P(IgnoreAdviceTest, NamesTheFaultAndDerivesTheString) {
  const AdviceCase& c = GetParam();
  const IgnoreEntryAdvice advice = ExamineIgnoreEntry(c.entry, Known());
  ASSERT_FALSE(advice.faults.empty()) << c.entry;
  std::string faults;
  for (const std::string& fault : advice.faults) faults += fault + " | ";
  EXPECT_TRUE(Contains(faults, c.fault)) << faults;
  EXPECT_EQ(advice.corrected, c.corrected) << faults;
}

// Fed back to the check, the string offered gets no warning at all; where none is offered, the
// warning says where to copy the path from instead of guessing.
TEST_P(IgnoreAdviceTest, OfferedStringPassesTheCheck) {
  const AdviceCase& c = GetParam();
  const ConfigCheck first = CheckConfigText(IgnoreList({c.entry}), Known());
  ASSERT_EQ(first.warnings.size(), 1u);
  const std::string& warning = first.warnings.front();
  if (!c.corrected) {
    EXPECT_TRUE(Contains(warning, "copy the exact path from the \"Creatures per class\" table"))
        << warning;
    EXPECT_FALSE(Contains(warning, "write Blueprint")) << warning;
    return;
  }
  EXPECT_TRUE(Contains(warning, "write " + *c.corrected)) << warning;
  const ConfigCheck again = CheckConfigText(IgnoreList({*c.corrected}), Known());
  EXPECT_EQ(again.verdict, ConfigCheck::Verdict::kAccepted);
  EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(Entries, IgnoreAdviceTest, ::testing::ValuesIn(kAdvice),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries that mend to the same path, or to one the list holds already, are told to go rather
// than offered the same string twice (which would then warn as a duplicate).
TEST(IgnoreAdvice, NeverOffersAStringTwice) {
  const ConfigCheck check = CheckConfigText(
      IgnoreList({"Rex_Character_BP_C", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP'",
                  kDodo, "Dodo"}),
      DefaultPopulateClasses());
  ASSERT_EQ(check.warnings.size(), 3u);
  EXPECT_TRUE(Contains(check.warnings[0], "write " + kRex)) << check.warnings[0];
  EXPECT_TRUE(Contains(check.warnings[1], "the same creature as IgnoreDinos[0]: mend that one"))
      << check.warnings[1];
  EXPECT_TRUE(Contains(check.warnings[2], "IgnoreDinos[2] already holds the right path"))
      << check.warnings[2];
}

// ---- proved on the plugin ----------------------------------------------------------------------

// Wild babies of every class the advice table mends, through `tarnwick-sim run` and the real
// plugin. With the table's mistaken entries every one is culled: a warned entry never matches.
// With the strings offered instead every one is spared, and `check --strict` passes them.
TEST(IgnoreAdviceOnThePlugin, OfferedStringsSpareAndMistakesDoNot) {
  std::set<std::string> classes;
  std::vector<std::string> mistakes;
  std::set<std::string> offered;
  for (const AdviceCase& c : kAdvice) {
    if (!c.corrected) continue;
    classes.insert(*GameClassOf(*c.corrected));
    mistakes.push_back(c.entry);
    offered.insert(*c.corrected);
  }
  json events = json::array();
  for (const std::string& class_path : classes) {
    events.push_back(
        {{"at", 0}, {"spawn", {{"name", class_path}, {"class", class_path}, {"baby", true}}}});
  }
  const json scenario = {{"start_time", 1800000000}, {"until", 20}, {"events", events}};
  Scratch scratch;
  const std::string scenario_file = tw_test::WriteFile(scratch, "s.json", scenario.dump());
  for (const bool mended : {false, true}) {
    SCOPED_TRACE(mended ? "offered strings" : "mistakes");
    const std::vector<std::string> entries =
        mended ? std::vector<std::string>(offered.begin(), offered.end()) : mistakes;
    const std::string config = tw_test::WriteFile(
        scratch, "c.json", json{{"IntervalToKill", 5}, {"IgnoreDinos", entries}}.dump());
    if (mended) {
      const tw_test::Outcome check =
          tw_test::RunSim({"check", config, "--strict"}, scratch.path() / "check.txt");
      EXPECT_EQ(check.exit_code, 0) << check.output;
      EXPECT_TRUE(Contains(check.output, "accepted by the plugin, no warnings")) << check.output;
    }
    const fs::path report_file = scratch.path() / "report.json";
    const tw_test::Outcome run = tw_test::RunSim(
        {"run", scenario_file, "--config", config, "--report", report_file.string()},
        scratch.path() / "run.txt");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const json report = json::parse(tw_test::ReadFile(report_file));
    for (const std::string& class_path : classes) {
      EXPECT_EQ(report["creatures"][class_path]["state"], mended ? "alive" : "destroyed")
          << class_path;
    }
  }
}

// `run` knows the classes its scenario spawns: a mod's path in the wrong case is mended from the
// scenario, where `check` alone cannot tell it is wrong.
TEST(IgnoreAdviceOnThePlugin, RunMendsCaseFromTheScenario) {
  Scratch scratch;
  const json scenario = {
      {"start_time", 1800000000},
      {"until", 20},
      {"events",
       {{{"at", 0}, {"spawn", {{"name", "foo"}, {"class", kModClass}, {"baby", true}}}}}}};
  const std::string lower = "Blueprint'/Game/mods/foo/foo_bp.foo_bp'";
  const std::string config = tw_test::WriteFile(
      scratch, "c.json", json{{"IntervalToKill", 5}, {"IgnoreDinos", {lower}}}.dump());
  const fs::path report_file = scratch.path() / "report.json";
  const tw_test::Outcome run =
      tw_test::RunSim({"run", tw_test::WriteFile(scratch, "s.json", scenario.dump()), "--config",
                       config, "--report", report_file.string()},
                      scratch.path() / "run.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const json report = json::parse(tw_test::ReadFile(report_file));
  EXPECT_EQ(report["creatures"]["foo"]["state"], "destroyed");
  ASSERT_EQ(report["configs"][0]["warnings"].size(), 1u) << report["configs"].dump(2);
  EXPECT_TRUE(Contains(report["configs"][0]["warnings"][0].get<std::string>(), "write " + kMod));
  EXPECT_TRUE(CheckConfigText(IgnoreList({lower}), DefaultPopulateClasses()).warnings.empty());
}

// ---- the text against the plugin's reader ------------------------------------------------------

json PluginReads(const std::string& text) {
  std::istringstream in(text);
  return tarnwick::ParseConfigStream(in);
}

// A key given twice: the warning shows both values and names the one in force, and that is the
// one the plugin's reader keeps.
TEST(ConfigText, RepeatedKeyNamesTheValueThePluginReads) {
  const std::string text =
      "{\n  \"IntervalToKill\": 600,\n  \"DroppedEggs\": {\"CheckForEggsRange\": 1500.0,\n"
      "    \"CheckForEggsRange\": 0},\n  \"IntervalToKill\": 60\n}\n";
  const std::vector<std::string> warnings = LintConfigText(text).warnings;
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(Contains(warnings[0],
                       "key \"IntervalToKill\" is given 2 times: 600 (line 2), 60 "
                       "(line 5)"))
      << warnings[0];
  EXPECT_TRUE(Contains(warnings[0], "the plugin reads 60 ")) << warnings[0];
  EXPECT_EQ(PluginReads(text)["IntervalToKill"], 60);
  EXPECT_TRUE(Contains(warnings[1],
                       "key \"DroppedEggs.CheckForEggsRange\" is given 2 times: "
                       "1500.0 (line 3), 0 (line 4)"))
      << warnings[1];
  EXPECT_EQ(PluginReads(text)["DroppedEggs"]["CheckForEggsRange"], 0);
}

// Text after the first value: the plugin's reader stops where the warning says the config ends.
TEST(ConfigText, TrailingTextStartsWhereThePluginStops) {
  const std::string text = "{\"IntervalToKill\": 60}\n\n  {\"IntervalToKill\": 5}";
  const std::vector<std::string> warnings = LintConfigText(text).warnings;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0],
                       "ends at line 1, column 22 and more text starts at line 3, "
                       "column 3"))
      << warnings[0];
  EXPECT_EQ(PluginReads(text), json({{"IntervalToKill", 60}}));
}

// A file nested 100,000 deep is followed without recursion, and a key repeated at every level
// is reported for the first ten only, then counted.
TEST(ConfigText, DeepFileIsReadWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_TRUE(LintConfigText(arrays).read);
  EXPECT_TRUE(LintConfigText(arrays).warnings.empty());
  std::string objects;
  for (int i = 0; i < kDepth; ++i) objects += "{\"k\": 1, \"k\": 2, \"n\": ";
  objects += "0" + std::string(kDepth, '}');
  const std::vector<std::string> warnings = LintConfigText(objects).warnings;
  ASSERT_EQ(warnings.size(), 11u);
  EXPECT_EQ(warnings.back(), "and 99990 more keys given more than once");
  EXPECT_TRUE(Contains(warnings.front(), "key \"k\" is given 2 times")) << warnings.front();
}

// ---- standard input and several files ----------------------------------------------------------

// "-" reads standard input; each file gets its block, named; the exit status is the worst.
TEST(CheckCommand, StandardInputAndSeveralFiles) {
  Scratch scratch;
  const std::string clean = tw_test::WriteFile(scratch, "clean.json", "{\"IntervalToKill\": 60}");
  const std::string warned = tw_test::WriteFile(scratch, "warned.json", "{\"IntervalTokill\": 60}");
  const std::string refused =
      tw_test::WriteFile(scratch, "refused.json", "{\"IntervalToKill\": \"x\"}");
  struct Call {
    std::vector<std::string> files;
    bool strict;
    int status;
  };
  const std::vector<Call> calls = {
      {{"-"}, false, 0},
      {{clean, "-"}, true, 1},  // standard input holds a warning
      {{clean, warned}, false, 0},
      {{warned, clean}, true, 1},
      {{refused, "-", clean}, false, 1},
      {{clean, (scratch.path() / "missing.json").string(), refused}, false, 2},
      {{"-", "-"}, false, 2},
  };
  for (const Call& call : calls) {
    std::istringstream in("{\"IntervalToKill\": 60, \"IntervalToKill\": 6}");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCheckCommand(call.files, call.strict, in, out, err), call.status)
        << out.str() << err.str();
    for (const std::string& file : call.files) {
      const std::string name = file == "-" ? "(standard input)" : file;
      EXPECT_TRUE(Contains(out.str() + err.str(), name)) << name;
    }
  }
  std::istringstream in("{\"IntervalToKill\": 60, \"IntervalToKill\": 6}");
  std::ostringstream out;
  std::ostringstream err;
  RunCheckCommand({"-"}, false, in, out, err);
  EXPECT_TRUE(Contains(out.str(), "(standard input):\n  accepted by the plugin, 1 warning"))
      << out.str();
}

}  // namespace
