// The IgnoreDinos rule and its advice, called directly and then proved on the plugin: every entry
// that breaks the rule or names no creature of the game gets a warning naming what is wrong;
// every entry the lint offers is a creature's path in the catalog (or a mod's path taken from the
// entry itself), passes `check` with no warning and, in a run, really spares the creature, while
// the entry it mends does not.
#include "sim/check/ignore_dinos_lint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/catalog/catalog.h"
#include "sim/check/config_check.h"
#include "sim/check/config_lint.h"
#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sim::catalog::Catalog;
using sim::check::BlueprintPathFor;
using sim::check::CheckConfigText;
using sim::check::ConfigCheck;
using sim::check::ExamineIgnoreEntry;
using sim::check::GameClassOf;
using sim::check::IgnoreEntryAdvice;
using sim::check::KnownClasses;
using tw_test::Contains;
using tw_test::Scratch;

constexpr const char* kModClass = "/Game/Mods/Foo/Foo_BP.Foo_BP_C";

// The entry that spares the game's creature of this catalog name.
std::string EntryOf(const char* name) {
  for (const sim::catalog::Creature* creature : Catalog::Game().Named(name)) {
    if (creature->name == name) return sim::catalog::IgnoreEntryOf(*creature);
  }
  ADD_FAILURE() << "the catalog has no " << name;
  return "";
}

std::string IgnoreList(const std::vector<std::string>& entries) {
  return json{{"IgnoreDinos", entries}}.dump();
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += text + " | ";
  return joined;
}

// ---- the rule against the plugin's builder -----------------------------------------------------

// Every creature of the catalog, built into a blueprint path by the plugin's own builder, is an
// entry the rule takes back to that very class, with no warning; and the catalog's paths all have
// the game's form.
TEST(IgnoreEntryRule, EveryCatalogCreatureBuiltByThePluginPasses) {
  ASSERT_FALSE(Catalog::Game().creatures().empty());
  for (const sim::catalog::Creature& creature : Catalog::Game().creatures()) {
    const std::string entry = sim::catalog::IgnoreEntryOf(creature);
    EXPECT_EQ(entry, BlueprintPathFor(creature.class_path));
    EXPECT_EQ(GameClassOf(entry), creature.class_path) << entry;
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

// A mod's path of the plugin's form is right in form but cannot be verified: a note, no fault;
// the run that spawns it verifies it. A path of the game's form outside /Game/Mods/ that no
// creature of the game has is a fault even when a scenario spawns it.
TEST(IgnoreEntryRule, ModsAreUnverifiedAndMadeUpPathsAreFaults) {
  const std::string mod = BlueprintPathFor(kModClass);
  const IgnoreEntryAdvice alone = ExamineIgnoreEntry(mod, {});
  EXPECT_TRUE(alone.faults.empty()) << Joined(alone.faults);
  EXPECT_TRUE(alone.unverified_mod);
  const IgnoreEntryAdvice spawned = ExamineIgnoreEntry(mod, {kModClass});
  EXPECT_TRUE(spawned.faults.empty());
  EXPECT_FALSE(spawned.unverified_mod);

  const std::string made_up = "/Game/PrimalEarth/Dinos/Wyvernx/Wyvernx_BP.Wyvernx_BP_C";
  for (const std::vector<std::string>& known : {std::vector<std::string>{}, {made_up}}) {
    const IgnoreEntryAdvice advice = ExamineIgnoreEntry(BlueprintPathFor(made_up), known);
    ASSERT_EQ(advice.faults.size(), 1u);
    EXPECT_TRUE(Contains(advice.faults[0], "no creature of the game has this path"));
    EXPECT_TRUE(Contains(advice.faults[0], "dated " + Catalog::Game().date()));
    EXPECT_TRUE(advice.offered.empty());
  }
}

// ---- the advice on the game's catalog ----------------------------------------------------------

struct AdviceCase {
  const char* name;
  std::string entry;
  std::string fault;                         // a part of the warning naming what is wrong
  std::vector<std::string> offered;          // empty: nothing can be derived
  std::vector<std::string> also_known = {};  // classes the run spawns
};

void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.name; }

const std::string kRex = EntryOf("Rex");
const std::string kAlphaRex = EntryOf("Alpha Rex");
const std::string kTekRex = EntryOf("Tek Rex");
const std::string kDodo = EntryOf("Dodo");
const std::string kStego = EntryOf("Stegosaurus");
const std::string kTrike = EntryOf("Triceratops");
const std::string kPara = EntryOf("Parasaur");
// An entry without its wrapper: the path the game shows, without _C.
std::string Bare(const std::string& entry) { return entry.substr(10, entry.size() - 11); }
const std::string kRexBare = Bare(kRex);
const std::string kDodoBare = Bare(kDodo);
const std::string kStegoBare = Bare(kStego);
const std::string kMod = "Blueprint'/Game/Mods/Foo/Foo_BP.Foo_BP'";

const AdviceCase kAdvice[] = {
    // The mistakes admins make, with the string to write instead.
    {"AllLowerCase", "Blueprint'/game/primalearth/dinos/rex/rex_character_bp.rex_character_bp'",
     "writes /Game/ as /game/", {kRex}},
    {"NoAssetPart", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP'",
     "lacks the .Rex_Character_BP part", {kRex}},
    {"PastedSpawnCommand", "admincheat SpawnDino \"Blueprint'" + kStegoBare + "'\" 500 0 0 120",
     "is a pasted command (admincheat SpawnDino \"…\" 500 0 0 120)", {kStego}},
    {"PastedCommandWithoutQuotes", "admincheat SpawnDino Blueprint'" + kStegoBare + "' 500 0 0 120",
     "is a pasted command", {kStego}},
    {"ClassNameOnly", "Rex_Character_BP_C", "names Rex_Character_BP_C without the whole path",
     {kRex}},
    {"SummonCommand", "cheat summon Rex_Character_BP_C", "a pasted command", {kRex}},
    {"CatalogName", "dodo", "names dodo", {kDodo}},
    {"NameOfTwoWords", "Tek Rex", "names Tek Rex without the whole path", {kTekRex}},
    {"NameInOtherLetters", "  alpha  REX ", "names", {kAlphaRex}},
    {"NameWithInvisibleSpace", "Parasaur\u200B", "names Parasaur<U+200B> without", {kPara}},
    {"TwoNames", "rex, dodo", "holds 2 creatures in one string (rex, dodo)", {kRex, kDodo}},
    {"NamesJoinedByAnd", "Rex and Stegosaurus", "holds 2 creatures", {kRex, kStego}},
    {"TwoPaths", kRex + " " + kDodo, "holds 2 creatures", {kRex, kDodo}},
    {"TwoPathsWithComma", kRexBare + ", " + kDodoBare, "holds 2 creatures", {kRex, kDodo}},
    {"CurlyQuotes",
     "Blueprint\u2019/Game/PrimalEarth/Dinos/Trike/Trike_Character_BP.Trike_Character_BP\u2019",
     "uses \u2019 (U+2019) in place of the straight quote", {kTrike}},
    {"OpeningCurlyQuote", "Blueprint\u2018" + kDodoBare + "\u2019", "U+2018", {kDodo}},
    {"DoubleQuotes", "Blueprint\"" + kDodoBare + "\"", "uses \" in place of the straight quote",
     {kDodo}},
    {"ExtraQuotes", "\"Blueprint'" + kDodoBare + "'\"", "extra quote marks", {kDodo}},
    {"ClassSuffix", "Blueprint'" + kDodoBare + "_C'", "ends in _C", {kDodo}},
    {"BareClassPath", kDodoBare + "_C", "lacks the Blueprint'...' wrapper", {kDodo}},
    {"BarePath", kDodoBare, "lacks the Blueprint'...' wrapper", {kDodo}},
    {"OtherWrapper", "BlueprintGeneratedClass'" + kDodoBare + "_C'",
     "is wrapped in BlueprintGeneratedClass'...'", {kDodo}},
    {"WrapperWordCase", "blueprint'" + kDodoBare + "'", "writes Blueprint as blueprint", {kDodo}},
    {"BlankAfterWrapperWord", "Blueprint '" + kDodoBare + "'",
     "has a blank between Blueprint and its quote", {kDodo}},
    {"NoOpeningQuote", "Blueprint" + kDodoBare + "'", "lacks the ' after Blueprint", {kDodo}},
    {"NoClosingQuote", "Blueprint'" + kDodoBare, "lacks the closing '", {kDodo}},
    {"BlanksAround", " " + kDodo + "\t", "has blanks before or after it", {kDodo}},
    {"NoBreakSpaceAfter", kDodo + "\u00A0", "has blanks before or after it (<U+00A0>)", {kDodo}},
    {"BlanksInsideQuotes", "Blueprint' " + kDodoBare + " '", "between the quotes and the path",
     {kDodo}},
    {"InvisibleInsidePath",
     "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex\u200B_Character_BP.Rex_Character_BP'",
     "holds the invisible character <U+200B> inside the path", {kRex}},
    {"BlankInsidePath", "Blueprint'/Game/Primal Earth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'",
     "a blank inside the path", {kRex}},
    {"Backslashes",
     "Blueprint'\\Game\\PrimalEarth\\Dinos\\Dodo\\Dodo_Character_BP.Dodo_Character_BP'",
     "uses \\ in place of /", {kDodo}},
    {"NoLeadingSlash", "Blueprint'Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'",
     "lacks the / before Game/", {kDodo}},
    {"FileName", "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.uasset'",
     "ends in .uasset", {kDodo}},
    {"GameFilePath", "/ShooterGame/Content/PrimalEarth/Dinos/Rex/Rex_Character_BP.uasset",
     "is the path of the game's file on disk (/ShooterGame/Content/...)", {kRex}},
    {"WindowsFilePath",
     "C:\\ARK Server\\ShooterGame\\Content\\PrimalEarth\\Dinos\\Dodo\\Dodo_Character_BP.uasset",
     "is the path of the game's file on disk (C:/ARK Server/ShooterGame/Content/...)", {kDodo}},
    {"FolderCase", "Blueprint'/Game/PrimalEarth/Dinos/rex/Rex_Character_BP.Rex_Character_BP'",
     "letter case differs from the game's class", {kRex}},
    {"AssetPartCase", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.rex_character_bp'",
     "letter case differs from the game's class", {kRex}},
    {"ClassSuffixWithoutAssetPart", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP_C'",
     "ends in _C without the .Asset part", {kRex}},
    {"TypoInTheAsset", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Charcter_BP.Rex_Charcter_BP'",
     "no creature of the game has this path", {kRex}},
    // A mod's class: mended from the entry itself where certain, or from the class a run spawns.
    {"ModWithoutAssetPart", "Blueprint'/Game/Mods/Foo/Foo_BP'", "lacks the .Foo_BP part", {kMod}},
    {"ModGameInLowerCase", "Blueprint'/game/Mods/Foo/Foo_BP.Foo_BP'", "writes /Game/ as /game/",
     {kMod}},
    {"ModClassSuffix", "Blueprint'/Game/Mods/Foo/Foo_BP.Foo_BP_C'", "ends in _C", {kMod}},
    {"ModsFolderCase", "Blueprint'/Game/mods/Foo/Foo_BP.Foo_BP'", "writes the folder of mods as",
     {kMod}},
    {"ModCaseFromScenario",
     "Blueprint'/Game/mods/foo/foo_bp.foo_bp'",
     "letter case differs",
     {kMod},
     {kModClass}},
    {"ModNameFromScenario", "Foo_BP_C", "names Foo_BP_C", {kMod}, {kModClass}},
    // Nothing to derive: how to find the path instead.
    {"RexFolderDodoAsset",
     "Blueprint'/Game/PrimalEarth/Dinos/Rex/Dodo_Character_BP.Dodo_Character_BP'",
     "no creature of the game has this path", {}},
    {"MadeUpCreature", "Blueprint'/Game/PrimalEarth/Dinos/Dragonx/Dragonx_BP.Dragonx_BP'",
     "no creature of the game has this path", {}},
    {"NotACatalogName", "Baby Dodo", "a pasted command or several words", {}},
    {"NameOfNoCreature", "Wyvernx", "names Wyvernx without the whole path", {}},
    {"NamesOneUnknown", "rex, wyvernx", "no creature of the game is found for \"wyvernx\"",
     {kRex}},
    {"DisplayNameInsideACommand", "admincheat summon Dodo", "a pasted command", {}},
    {"ModAllLowerCase", "Blueprint'/game/mods/foo/foo_bp.foo_bp'", "writes /Game/ as /game/", {}},
    {"ModOtherAssetPart", "Blueprint'/Game/Mods/Foo/Foo_BP.Bar_BP'",
     "has .Bar_BP after the asset's name Foo_BP", {}},
    {"ModClassOnly", "Blueprint'/Game/Mods/Foo/Foo_BP_C'", "ends in _C without the .Asset part",
     {}},
    {"EmptyFolder", "Blueprint'/Game/PrimalEarth//Rex/Rex_Character_BP.Rex_Character_BP'",
     "an empty folder or asset name", {kRex}},
    {"ForbiddenCharacter", "Blueprint'/Game/Mods/Fo?o/Foo_BP.Foo_BP'", "holds ?", {}},
    {"WildcardOverEverything", "Blueprint'/Game/*'", "uses * as a wildcard", {}},
    {"NativeClass", "/Script/ShooterGame.PrimalDinoCharacter", "/Script/", {}},
    {"OnlyBlanks", "  ", "holds only blanks", {}},
};

class IgnoreAdviceTest : public ::testing::TestWithParam<AdviceCase> {};

// The warning names the part that is wrong, and the strings offered are the ones derived.
TEST_P(IgnoreAdviceTest, NamesTheFaultAndDerivesTheStrings) {
  const AdviceCase& c = GetParam();
  const IgnoreEntryAdvice advice = ExamineIgnoreEntry(c.entry, c.also_known);
  ASSERT_FALSE(advice.faults.empty()) << c.entry;
  EXPECT_TRUE(Contains(Joined(advice.faults), c.fault)) << Joined(advice.faults);
  EXPECT_EQ(advice.offered, c.offered) << Joined(advice.faults);
}

// Fed back to the check, every string offered gets no warning at all and is a catalog path or a
// mod's; where none is offered, the warning says how to find the path instead of guessing.
TEST_P(IgnoreAdviceTest, OfferedStringsPassTheCheck) {
  const AdviceCase& c = GetParam();
  const ConfigCheck first = CheckConfigText(IgnoreList({c.entry}), c.also_known);
  ASSERT_EQ(first.warnings.size(), 1u);
  const std::string& warning = first.warnings.front();
  EXPECT_EQ(first.offered, c.offered) << warning;
  if (c.offered.empty()) {
    EXPECT_TRUE(Contains(warning, "tarnwick-sim classes")) << warning;
    EXPECT_FALSE(Contains(warning, "write Blueprint")) << warning;
    return;
  }
  for (const std::string& offered : c.offered) {
    EXPECT_TRUE(Contains(warning, offered)) << warning;
    const std::string class_path = GameClassOf(offered).value_or("");
    EXPECT_TRUE(Catalog::Game().ByPath(class_path) || sim::check::IsModClassPath(class_path))
        << offered;
    const ConfigCheck again = CheckConfigText(IgnoreList({offered}), c.also_known);
    EXPECT_EQ(again.verdict, ConfigCheck::Verdict::kAccepted);
    EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, IgnoreAdviceTest, ::testing::ValuesIn(kAdvice),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries that mend to the same path, or to one the list holds already, are told to go rather
// than offered the same string twice (which would then warn as a duplicate).
TEST(IgnoreAdvice, NeverOffersAStringTwice) {
  const ConfigCheck check = CheckConfigText(
      IgnoreList({"Rex_Character_BP_C", "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP'",
                  kDodo, "Dodo", "dodo, tek rex"}),
      {});
  ASSERT_EQ(check.warnings.size(), 4u);
  EXPECT_TRUE(Contains(check.warnings[0], "write " + kRex)) << check.warnings[0];
  EXPECT_TRUE(Contains(check.warnings[1], "the same creature as IgnoreDinos[0]"))
      << check.warnings[1];
  EXPECT_TRUE(Contains(check.warnings[1], "remove this entry")) << check.warnings[1];
  EXPECT_TRUE(Contains(check.warnings[2], "IgnoreDinos[2] already holds")) << check.warnings[2];
  EXPECT_TRUE(Contains(check.warnings[3], "IgnoreDinos[2] already holds " + kDodo))
      << check.warnings[3];
  EXPECT_TRUE(Contains(check.warnings[3], "write " + kTekRex)) << check.warnings[3];
  EXPECT_EQ(check.offered, (std::vector<std::string>{kRex, kTekRex}));
}

// A mod's path in the plugin's form is a note, which --strict does not count, never a warning.
TEST(IgnoreAdvice, ModPathIsANoteNotAWarning) {
  const ConfigCheck check = CheckConfigText(IgnoreList({kMod, kRex}), {});
  EXPECT_TRUE(check.warnings.empty()) << check.warnings.front();
  ASSERT_EQ(check.notes.size(), 1u);
  EXPECT_TRUE(Contains(check.notes[0], "a mod's path (under /Game/Mods/)")) << check.notes[0];
  EXPECT_TRUE(CheckConfigText(IgnoreList({kMod}), {kModClass}).notes.empty());
}

// ---- a name becomes a path only by an exact catalog name ---------------------------------------

// A small catalog that shows the rule: variants whose names share a word, and two classes of
// one asset name in different folders.
const Catalog& Fixture() {
  static const Catalog fixture(
      "# date: 2026-01-02\n"
      "name\tclass_path\tmaps\tsources\n"
      "Rex\t/Game/A/Rex/Rex_BP.Rex_BP_C\tThe Island\ta\n"
      "Alpha Rex\t/Game/A/Rex/MegaRex_BP.MegaRex_BP_C\tThe Island\ta\n"
      "Tek Rex\t/Game/A/Rex/BionicRex_BP.BionicRex_BP_C\tThe Island\ta\n"
      "Dodo\t/Game/A/Dodo/Dodo_BP.Dodo_BP_C\tThe Island\ta\n"
      "Cave Spider\t/Game/B/Spider/Spider_BP.Spider_BP_C\tThe Island\ta\n"
      "Swamp Spider\t/Game/C/Spider/Spider_BP.Spider_BP_C\tThe Island\ta\n");
  return fixture;
}

struct NameCase {
  const char* name;
  std::string entry;
  std::vector<std::string> offered;  // the fixture's creatures, by name
  std::vector<std::string> choices;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

const NameCase kNames[] = {
    {"ExactName", "Rex", {"Rex"}, {}},
    {"TwoWordName", "Tek Rex", {"Tek Rex"}, {}},
    {"LetterCaseAndBlanksAside", "tekrex", {"Tek Rex"}, {}},
    {"ClassName", "MegaRex_BP_C", {"Alpha Rex"}, {}},
    {"ClassNameWithAssetPart", "megarex_bp.megarex_bp", {"Alpha Rex"}, {}},
    {"List", "Rex; Dodo | Tek Rex", {"Rex", "Dodo", "Tek Rex"}, {}},
    {"ListWithPlus", "Dodo + Alpha Rex", {"Dodo", "Alpha Rex"}, {}},
    {"VariantWordNotAName", "Baby Rex", {}, {}},
    {"UnknownVariant", "Corrupted Rex", {}, {}},
    {"SharedClassName", "Spider_BP_C", {}, {"Cave Spider", "Swamp Spider"}},
    {"SharedNameInsideACommand", "cheat summon Spider_BP_C", {}, {"Cave Spider", "Swamp Spider"}},
    {"NoCreature", "Wyvern", {}, {}},
    {"WildcardOverAFolder", "Blueprint'/Game/A/Rex/*'", {"Rex", "Alpha Rex", "Tek Rex"}, {}},
    {"WildcardOverNames", "*spider", {"Cave Spider", "Swamp Spider"}, {}},
};

class NameRuleTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRuleTest, OffersOnlyExactNames) {
  const NameCase& c = GetParam();
  const IgnoreEntryAdvice advice = ExamineIgnoreEntry(c.entry, KnownClasses({}), Fixture());
  std::vector<std::string> offered;
  for (const std::string& name : c.offered) {
    offered.push_back(sim::catalog::IgnoreEntryOf(*Fixture().Named(name).front()));
  }
  EXPECT_EQ(advice.offered, offered) << Joined(advice.faults);
  EXPECT_EQ(advice.choices, c.choices) << Joined(advice.faults);
}

INSTANTIATE_TEST_SUITE_P(Names, NameRuleTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Near a path the catalog does not hold: offered only when exactly one creature is near.
TEST(NameRule, NearPathsOfferOnlyOne) {
  const struct {
    const char* entry;
    std::vector<std::string> offered;
    std::vector<std::string> choices;
  } cases[] = {
      {"Blueprint'/Game/A/Rex/Rex_PB.Rex_PB'", {"Rex"}, {}},              // two letters swapped
      {"Blueprint'/Game/A/Dodo/Rex_BP.Rex_BP'", {}, {"Rex", "Dodo"}},      // Dodo's folder, Rex
      {"Blueprint'/Game/D/Spider/Spider_BP.Spider_BP'", {}, {"Cave Spider", "Swamp Spider"}},
      {"Blueprint'/Game/Z/Wyvern/Wyvern_BP.Wyvern_BP'", {}, {}},
  };
  for (const auto& c : cases) {
    const IgnoreEntryAdvice advice = ExamineIgnoreEntry(c.entry, KnownClasses({}), Fixture());
    std::vector<std::string> offered;
    for (const std::string& name : c.offered) {
      offered.push_back(sim::catalog::IgnoreEntryOf(*Fixture().Named(name).front()));
    }
    EXPECT_EQ(advice.offered, offered) << c.entry;
    EXPECT_EQ(advice.choices, c.choices) << c.entry;
    EXPECT_TRUE(Contains(Joined(advice.faults), "dated 2026-01-02")) << Joined(advice.faults);
  }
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
    if (c.offered.empty() || !c.also_known.empty()) continue;
    for (const std::string& entry : c.offered) {
      classes.insert(*GameClassOf(entry));
      offered.insert(entry);
    }
    mistakes.push_back(c.entry);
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
// scenario, where `check` alone cannot tell the right letters.
TEST(IgnoreAdviceOnThePlugin, RunMendsCaseFromTheScenario) {
  Scratch scratch;
  const json scenario = {
      {"start_time", 1800000000},
      {"until", 20},
      {"events",
       {{{"at", 0}, {"spawn", {{"name", "foo"}, {"class", kModClass}, {"baby", true}}}}}}};
  const std::string lower = "Blueprint'/Game/Mods/foo/foo_bp.foo_bp'";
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
  const ConfigCheck alone = CheckConfigText(IgnoreList({lower}), {});
  EXPECT_TRUE(alone.warnings.empty());
  EXPECT_EQ(alone.notes.size(), 1u);
}

}  // namespace
