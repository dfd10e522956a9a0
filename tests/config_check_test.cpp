// `tarnwick-sim check`, run as a process on small config files: the exit status, the key or entry
// each warning or refusal names, what it says to write instead, what a refused file stops and what
// goes on, and how many warnings and notes there are (so that a clean setting is never warned
// about in passing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using tw_test::Outcome;
using tw_test::RunSim;
using tw_test::Scratch;

// The generated-class form of the Dodo entry, ending in _C. In every case that feeds it in as an
// IgnoreDinos entry, the expected output points back to kDodoPath, either as the text to write or
// as the entry already listed.
constexpr const char* kDodoClass =
    "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
// The Blueprint'...' wrapped form without _C. The Clean case lists it with no warning, and the
// IgnoreDinos warnings tell the admin to write exactly this text.
constexpr const char* kDodoPath =
    "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'";

// Describes one run of `check` on one file. The test compares the exit status exactly and the
// counts of "warning: " and "note: " exactly. Each string in output only has to appear somewhere
// in what the command prints.
struct CheckCase {
  const char* name;
  // With nullopt the test writes no config.json, so `check` is handed a path that does not exist;
  // NoFile expects exit 2 for that.
  std::optional<std::string> text;  // none: no file at all
  // As the cases use it, 0 means accepted, 1 means refused by the plugin or warned under --strict,
  // and 2 means a usage error such as an unreadable file.
  int exit_code;
  // The test counts every occurrence of "warning: " in the whole output, wherever it stands. For
  // example, WarningsCounted feeds 1000 bad entries but expects 200, because only 200 warnings are
  // listed and the rest are summed up in one line.
  int warnings;                     // lines that start a warning
  // Order and position are not checked, so two expected strings may match in either order or
  // overlap.
  std::vector<std::string> output;  // each must appear
  std::vector<std::string> args = {};
  // The default of 0 means a case that says nothing about notes asserts that none is printed. That
  // is how a setting left clean is checked not to be noted in passing.
  int notes = 0;  // lines that start a note
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing parameter by its
// case name instead of as a dump of its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Builds a config whose only key is IgnoreDinos with a single entry. The entry is pasted raw
// between the quotes, so the caller must write JSON escapes itself. IgnoreBlanks passes \\t so the
// file holds the escape \t and the parsed entry ends in a tab. IgnorePastedCommand passes \" so
// its quotes stay inside the text.
std::string Ignore(const std::string& entry) { return R"({"IgnoreDinos": [")" + entry + R"("]})"; }

// `count` times `value`, separated by commas.
std::string Repeated(const std::string& value, int count) {
  // The loop starts at 1 because the first copy is already here. Repeated("7", 3) gives "7, 7, 7",
  // and any count below 2 gives value once.
  std::string list = value;
  for (int i = 1; i < count; ++i) list += ", " + value;
  return list;
}

// Spliced into a DroppedEggs object by the gate cases, so that each of them varies only
// MaxDroppedEggsNearby and CheckForEggsRange with the gate switched on.
const std::string kGateOn = R"("LimitDroppedEggCount": true)";

// These cases cover files that parse, where what matters is what the settings mean, plus NotJson,
// WrongType and NoFile. In the counted cases, 1000 entries give 200 listed lines: ProblemsCounted
// expects IgnoreDinos[199] to be listed and then "and 800 more problems" (1000 − 200). Every
// listed problem line uses "problem: ", not "warning: ", which is why that case expects 0
// warnings.
const CheckCase kCases[] = {
    {"Clean",
     R"({"IntervalToKill": 600, "KillEvenIfAdultDino": false, "KillInsteadOfDestroy": true,
         "IgnoreDinos": [")" +
         std::string(kDodoPath) + R"("],
         "DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 3,
                         "CheckForEggsRange": 1500.0}})",
     0,
     0,
     {"accepted by the plugin, no warnings",
      "note: DroppedEggs.CheckForEggsRange: 1500 is in game units (1 unit = 1 cm): the gate counts "
      "the eggs within 15 m of the mating creature"},
     {},
     1},
    {"GateOffAndRangeLeftReadyIsClean",
     R"({"DroppedEggs": {"LimitDroppedEggCount": false, "MaxDroppedEggsNearby": -1}})",
     0,
     0,
     {}},
    // Unknown keys, with the key most likely meant.
    {"KeyInOtherCase",
     R"({"IntervalTokill": 600})",
     0,
     1,
     {R"(key "IntervalTokill")", "case-sensitive", R"(write "IntervalToKill")"}},
    {"KeyMisspelt",
     R"({"KillInsteadOfDestory": true})",
     0,
     1,
     {R"(key "KillInsteadOfDestory")", R"(did you mean "KillInsteadOfDestroy"?)"}},
    {"GroupKeyDotted",
     R"({"DroppedEggs.MaxDroppedEggsNearby": 3})",
     0,
     1,
     {R"(key "DroppedEggs.MaxDroppedEggsNearby")",
      R"(write "MaxDroppedEggsNearby" inside the "DroppedEggs" object)"}},
    {"GroupKeyFlattened",
     R"({"CheckForEggsRange": 800})",
     0,
     1,
     {R"(key "CheckForEggsRange": the plugin never reads it at the top level)",
      R"(write "CheckForEggsRange" inside "DroppedEggs")"}},
    {"TopKeyInsideGroup",
     R"({"DroppedEggs": {"IntervalToKill": 60}})",
     0,
     1,
     {R"(key "IntervalToKill" in DroppedEggs)", "at the top level"}},
    {"GroupKeyMisspeltInGroup",
     R"({"DroppedEggs": {"MaxDropedEggsNearby": 3}})",
     0,
     1,
     {R"(key "MaxDropedEggsNearby" in DroppedEggs)", R"(did you mean "MaxDroppedEggsNearby"?)"}},
    {"KeyFarFromAny",
     R"({"Comment": "tuned for the weekend"})",
     0,
     1,
     {R"(key "Comment")", "IntervalToKill, KillEvenIfAdultDino, IgnoreDinos"}},
    // IgnoreDinos entries that can never equal a path the plugin builds.
    {"IgnoreClassName",
     Ignore("Blueprint'" + std::string(kDodoClass) + "'"),
     0,
     1,
     {"IgnoreDinos[0]", "ends in _C", "write " + std::string(kDodoPath)}},
    {"IgnoreBareClassPath",
     Ignore(kDodoClass),
     0,
     1,
     {"IgnoreDinos[0]", "write " + std::string(kDodoPath)}},
    {"IgnoreBareTrimmedPath",
     Ignore("/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP"),
     0,
     1,
     {"lacks the Blueprint'...' wrapper", "write " + std::string(kDodoPath)}},
    {"IgnoreOtherWrapper",
     Ignore("BlueprintGeneratedClass'" + std::string(kDodoClass) + "'"),
     0,
     1,
     {"is wrapped in BlueprintGeneratedClass'...'", "write " + std::string(kDodoPath)}},
    {"IgnoreAllLowerCase",
     Ignore("Blueprint'/game/primalearth/dinos/dodo/dodo_character_bp.dodo_character_bp'"),
     0,
     1,
     {"writes /Game/ as /game/", "write " + std::string(kDodoPath)}},
    {"IgnoreWithoutAssetPart",
     Ignore("Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP'"),
     0,
     1,
     {"lacks the .Dodo_Character_BP part", "write " + std::string(kDodoPath)}},
    {"IgnorePastedCommand",
     Ignore(R"(admincheat SpawnDino \")" + std::string(kDodoPath) + R"(\" 500 0 0 120)"),
     0,
     1,
     {R"(is a pasted command (admincheat SpawnDino "…" 500 0 0 120))",
      "write " + std::string(kDodoPath)}},
    {"IgnoreCurlyQuotes",
     Ignore("Blueprint’/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP’"),
     0,
     1,
     {"uses ’ (U+2019) in place of the straight quote", "write " + std::string(kDodoPath)}},
    {"IgnoreBlanks",
     Ignore(" " + std::string(kDodoPath) + "\\t"),
     0,
     1,
     {"has blanks before or after", "write " + std::string(kDodoPath)}},
    {"IgnoreDuplicate",
     R"({"IgnoreDinos": [")" + std::string(kDodoPath) + R"(", ")" + kDodoPath + R"("]})",
     0,
     1,
     {"IgnoreDinos[1]", "the same as IgnoreDinos[0]"}},
    {"IgnoreFixedAlreadyListed",
     R"({"IgnoreDinos": [")" + std::string(kDodoPath) + R"(", ")" + kDodoClass + R"("]})",
     0,
     1,
     {"IgnoreDinos[1]", "IgnoreDinos[0] already holds " + std::string(kDodoPath)}},
    {"IgnoreClassNameOnly",
     Ignore("Dodo_Character_BP_C"),
     0,
     1,
     {R"(IgnoreDinos[0] "Dodo_Character_BP_C")", "write " + std::string(kDodoPath)}},
    {"IgnoreUnknownName",
     Ignore("Wyvernx"),
     0,
     1,
     {R"(IgnoreDinos[0] "Wyvernx")", "find the creature's exact entry with tarnwick-sim classes"}},
    {"IgnoreEmpty", Ignore(""), 0, 1, {"IgnoreDinos[0]", "only a creature without a class"}},
    // Characters that show as nothing or as a plain space are shown by their code.
    {"IgnoreInvisibleCharacters",
     Ignore("\u00A0Dodo\u200B\u200D\uFEFF"),
     0,
     1,
     {R"(IgnoreDinos[0] "<U+00A0>Dodo<U+200B><U+200D><U+FEFF>")"}},
    // Numbers that do not do what they seem to.
    {"IntervalZero",
     R"({"IntervalToKill": 0})",
     0,
     1,
     {"IntervalToKill: 0", "culled at the next timer tick"}},
    {"IntervalNegative",
     R"({"IntervalToKill": -300})",
     0,
     1,
     {"IntervalToKill: -300", "next timer tick"}},
    {"IntervalFraction",
     R"({"IntervalToKill": 12.9})",
     0,
     1,
     {"IntervalToKill: 12.9 is read as 12", "note: IntervalToKill: 12 is in seconds"},
     {},
     1},
    {"IntervalTrue", R"({"IntervalToKill": true})", 0, 1, {"IntervalToKill: true is read as 1"}},
    {"MaxFraction",
     R"({"DroppedEggs": {"MaxDroppedEggsNearby": 2.5}})",
     0,
     1,
     {"DroppedEggs.MaxDroppedEggsNearby: 2.5 is read as 2"}},
    // A gate switched on but off in effect, or one that refuses everything.
    {"GateMaxMissing",
     "{\"DroppedEggs\": {" + kGateOn + ", \"CheckForEggsRange\": 800}}",
     0,
     1,
     {"DroppedEggs.MaxDroppedEggsNearby: missing, so the gate stays off"},
     {},
     1},
    {"GateRangeMissing",
     "{\"DroppedEggs\": {" + kGateOn + ", \"MaxDroppedEggsNearby\": 3}}",
     0,
     1,
     {"DroppedEggs.CheckForEggsRange: missing, so the gate stays off",
      "add the search radius in game units (1 unit = 1 cm), e.g. 1500 for 15 m"}},
    {"GateMaxMinusOne",
     "{\"DroppedEggs\": {" + kGateOn +
         ", \"MaxDroppedEggsNearby\": -1, \"CheckForEggsRange\": 800}}",
     0,
     1,
     {"DroppedEggs.MaxDroppedEggsNearby: -1 keeps the gate off"},
     {},
     1},
    {"GateRangeZero",
     "{\"DroppedEggs\": {" + kGateOn + ", \"MaxDroppedEggsNearby\": 3, \"CheckForEggsRange\": 0}}",
     0,
     1,
     {"DroppedEggs.CheckForEggsRange: 0 keeps the gate off"}},
    {"GateRangeNegative",
     "{\"DroppedEggs\": {" + kGateOn + ", \"MaxDroppedEggsNearby\": 3, \"CheckForEggsRange\": -5}}",
     0,
     1,
     {"DroppedEggs.CheckForEggsRange: -5 keeps the gate off"}},
    {"GateMaxZero",
     "{\"DroppedEggs\": {" + kGateOn +
         ", \"MaxDroppedEggsNearby\": 0, \"CheckForEggsRange\": 800}}",
     0,
     1,
     {"DroppedEggs.MaxDroppedEggsNearby: 0 refuses every mating"},
     {},
     1},
    // Numbers in their units: a radius under a metre was meant in metres; a delay under a minute is
    // in seconds, a note that --strict lets pass.
    {"RangeInMetres",
     "{\"DroppedEggs\": {" + kGateOn + ", \"MaxDroppedEggsNearby\": 3, \"CheckForEggsRange\": 15}}",
     0,
     1,
     {"DroppedEggs.CheckForEggsRange: 15 game units (1 unit = 1 cm) is a radius of 0.15 m",
      "the gate refuses almost no mating; for 15 m write 1500"}},
    {"RangeOneMetreNoted",
     R"({"DroppedEggs": {"CheckForEggsRange": 100}})",
     0,
     0,
     {"note: DroppedEggs.CheckForEggsRange: 100 is in game units (1 unit = 1 cm): the gate counts "
      "the eggs within 1 m"},
     {},
     1},
    {"IntervalSecondsNoted",
     R"({"IntervalToKill": 5})",
     0,
     0,
     {"note: IntervalToKill: 5 is in seconds, not minutes: each wild baby is culled 5 seconds "
      "after "
      "it begins play; for 5 minutes write 300"},
     {"--strict"},
     1},
    {"IntervalSecondsAnyAgeNoted",
     R"({"IntervalToKill": 1, "KillEvenIfAdultDino": true})",
     0,
     0,
     {"IntervalToKill: 1 is in seconds, not minutes: each wild creature, adults too "
      "(KillEvenIfAdultDino is true), is culled 1 second after it begins play, before anyone can "
      "tame it; for 1 minute write 60"},
     {},
     1},
    {"IntervalMinuteNotNoted", R"({"IntervalToKill": 60})", 0, 0, {"no warnings"}},
    // --strict: a warning fails the check; a clean file still passes.
    {"StrictWarning", R"({"IntervalTokill": 600})", 1, 1, {"--strict"}, {"--strict"}},
    {"StrictClean", R"({"IntervalToKill": 600})", 0, 0, {"no warnings"}, {"--strict"}},
    // What the plugin refuses, in its own words.
    {"NotJson",
     "{\n  \"IntervalToKill\": 300,\n  x\n}",
     1,
     0,
     {"config.json is not valid JSON (line 3, column 3)", "[json.exception.parse_error.101]",
      "does not load"}},
    {"Empty", "", 1, 0, {"config.json is not valid JSON (line 1, column 1)"}},
    {"WrongType",
     R"({"KillEvenIfAdultDino": 1})",
     1,
     0,
     {"KillEvenIfAdultDino: type must be boolean, but is number; write true or false",
      "Failed to reload config"}},
    // What a file refused on reload but loaded at server start stops, and what goes on, per key;
    // and what to write where a number or a boolean is quoted.
    {"IntervalQuoted",
     R"({"IntervalToKill": "300"})",
     1,
     0,
     {"problem: IntervalToKill: type must be number, but is string; write 300 without quotes",
      "culling: IntervalToKill cannot be read, so no creature that begins play gets a check: none "
      "of them is ever culled, not even after a fixed file is reloaded",
      "mating gate: works as set"}},
    {"BooleanQuoted",
     R"({"KillInsteadOfDestroy": "True"})",
     1,
     0,
     {"problem: KillInsteadOfDestroy: type must be boolean, but is string; write true without "
      "quotes",
      "culling: KillInsteadOfDestroy cannot be read: each check stops there and spares its "
      "creature, so no creature is culled until a fixed file is reloaded",
      "mating gate: works as set"}},
    {"GateValueQuoted",
     "{\"DroppedEggs\": {" + kGateOn +
         ", \"MaxDroppedEggsNearby\": \"3\", \"CheckForEggsRange\": \"1500.0\"}}",
     1,
     0,
     {"problem: DroppedEggs.MaxDroppedEggsNearby: type must be number, but is string; write 3 "
      "without quotes",
      "problem: DroppedEggs.CheckForEggsRange: type must be number, but is string; write 1500.0 "
      "without quotes",
      "culling: goes on as set",
      "mating gate: DroppedEggs.MaxDroppedEggsNearby cannot be read; "
      "DroppedEggs.CheckForEggsRange cannot be read: every mating of an egg-layer goes ahead, as "
      "with the gate off"}},
    {"GateValueBadWhileOff",
     R"({"DroppedEggs": {"CheckForEggsRange": "far"}})",
     1,
     0,
     {"write a number without quotes", "culling: goes on as set",
      "mating gate: DroppedEggs.CheckForEggsRange cannot be read, but it is read only while "
      "LimitDroppedEggCount is true: the gate stays off, as set, and matings go ahead"}},
    {"GateSwitchQuoted",
     R"({"DroppedEggs": {"LimitDroppedEggCount": "yes"}})",
     1,
     0,
     {"write true or false without quotes", "culling: goes on as set",
      "mating gate: DroppedEggs.LimitDroppedEggCount cannot be read: every mating of an egg-layer "
      "goes ahead, as with the gate off"}},
    {"EntryNotString",
     R"({"IgnoreDinos": [")" + std::string(kDodoPath) + R"(", 7]})",
     1,
     0,
     {"IgnoreDinos[1]: type must be string, but is number"}},
    {"OutOfRange",
     R"({"IntervalToKill": 4294967296})",
     1,
     0,
     {"IntervalToKill: 4294967296 is outside the signed 32-bit range"}},
    {"GroupNotObject",
     R"({"DroppedEggs": true})",
     1,
     0,
     {"DroppedEggs: type must be object, but is boolean",
      "mating gate: DroppedEggs is not an object, so LimitDroppedEggCount cannot be read: every "
      "mating of an egg-layer goes ahead"}},
    {"NotAnObject",
     "[1, 2]",
     1,
     0,
     {"config.json: type must be object, but is array",
      "culling: config.json is not an object (no setting can be read), so no creature that begins "
      "play gets a check",
      "mating gate: config.json is not an object (no setting can be read): every mating of an "
      "egg-layer goes ahead"}},
    // Past a few hundred, problems and warnings are counted, not listed.
    {"ProblemsCounted",
     "{\"IgnoreDinos\": [" + Repeated("7", 1000) + "]}",
     1,
     0,
     {"refused by the plugin, 1000 problems", "problem: IgnoreDinos[199]: type must be string",
      "    and 800 more problems, not listed"}},
    {"WarningsCounted",
     "{\"IgnoreDinos\": [" + Repeated("\"Wyvern\"", 1000) + "]}",
     0,
     200,
     {"accepted by the plugin, 1000 warnings", "    and 800 more warnings, not listed"}},
    {"RefusedAndWarned",
     R"({"KillEvenIfAdultDino": "yes", "IntervalTokill": 5})",
     1,
     1,
     {"KillEvenIfAdultDino: type must be boolean", R"(key "IntervalTokill")"}},
    // A file that cannot be read is a usage error.
    {"NoFile", std::nullopt, 2, 0, {"cannot read", "no such file"}},
};

// What the text says that the document cannot, and the mistakes that keep the plugin's reader
// from reading it at all: each named where it is, in an admin's words, with the plugin's own
// reason (what it logs) beside it.
const std::string kNotJson = "config.json is not valid JSON ";
// This is the plugin's own reason as `check` prints it beside its plain description. Comment,
// EmptyFile and Utf16WithMark all match this same text.
const std::string kLogs = "the plugin logs: [json.exception.parse_error.101]";

// These cases are about the raw text rather than the parsed values. The first group still parses,
// so each is accepted with exactly one warning and exit 0. The rest are refused with exit 1 and no
// warnings, each naming the line and column of the mistake. The UTF-16 and UTF-32 texts are built
// with an explicit length because they hold NUL bytes, and a plain string literal would end at the
// first one.
const CheckCase kTextCases[] = {
    // Read, but not as it looks.
    {"KeyGivenTwice",
     "{\"IntervalToKill\": 600,\n \"IntervalToKill\": 60}",
     0,
     1,
     {R"(key "IntervalToKill" is given 2 times: 600 (line 1), 60 (line 2))",
      "keeps only the last, so the plugin reads 60"}},
    {"GroupKeyGivenTwice",
     R"({"DroppedEggs": {"MaxDroppedEggsNearby": 3, "MaxDroppedEggsNearby": 5}})",
     0,
     1,
     {R"(key "DroppedEggs.MaxDroppedEggsNearby" is given 2 times: 3 (line 1, column 18), 5 (line 1, column 45))"}},
    {"TwoObjectsPasted",
     "{\"IntervalToKill\": 600}\n{\"KillEvenIfAdultDino\": true}",
     0,
     1,
     {"a second object after the first (the config ends at line 1, column 23 and more text starts "
      "at line 2, column 1)",
      "merge their keys into one object"}},
    {"TrailingJunk",
     "{\"IntervalToKill\": 600}\n}\n",
     0,
     1,
     {"text after the end of the config (the config ends at line 1, column 23 and more text "
      "starts at line 2, column 1): } is never read"}},
    {"IntervalBillion",
     R"({"IntervalToKill": 1e9})",
     0,
     1,
     {"IntervalToKill: 1000000000 seconds is 31.7 years", "in practice nothing is culled"}},
    {"IntervalTwoDays", R"({"IntervalToKill": 172800})", 0, 1, {"172800 seconds is 2.0 days"}},
    {"IntervalTwoDaysAnyAge",
     R"({"IntervalToKill": 172800, "KillEvenIfAdultDino": true})",
     0,
     1,
     {"2.0 days: each creature's check comes that long after it begins play, so only a creature "
      "still wild that long after it began play is culled"}},
    {"IntervalOneDay", R"({"IntervalToKill": 86400})", 0, 0, {"no warnings"}},
    // Not read at all.
    {"Comment",
     "{\n  // spare the rex\n  \"IntervalToKill\": 60\n}",
     1,
     0,
     {kNotJson + "(line 2, column 3): a comment (//...): JSON has no comments", kLogs}},
    {"BlockComment",
     "{\"IntervalToKill\": 60 /* one minute */}",
     1,
     0,
     {kNotJson + "(line 1, column 23): a comment (/*...)"}},
    {"TrailingComma",
     "{\n  \"IntervalToKill\": 60,\n}",
     1,
     0,
     {kNotJson + "(line 2, column 23): a comma after the last entry, before the closing }",
      "parse error at line 3, column 1"}},
    {"TrailingCommaInList",
     R"({"IgnoreDinos": ["Blueprint'/Game/A.A'",]})",
     1,
     0,
     {kNotJson + "(line 1, column 40): a comma after the last entry, before the closing ]"}},
    {"SingleQuotedKey",
     "{'IntervalToKill': 60}",
     1,
     0,
     {kNotJson + "(line 1, column 2): a key in single quotes: JSON takes double quotes"}},
    {"SingleQuotedText",
     R"({"IgnoreDinos": ['x']})",
     1,
     0,
     {kNotJson + "(line 1, column 18): a text in single quotes"}},
    {"UnquotedKey",
     "{\n  IntervalToKill: 60\n}",
     1,
     0,
     {kNotJson + "(line 2, column 3): a key without double quotes (IntervalToKill): write it as "
                 "\"IntervalToKill\""}},
    {"MissingComma",
     "{\n  \"IntervalToKill\": 60\n  \"KillEvenIfAdultDino\": true\n}",
     1,
     0,
     {kNotJson + "(line 2, column 23): a comma is missing between two entries",
      "parse error at line 3, column 23"}},
    {"MissingColon",
     R"({"IntervalToKill" 60})",
     1,
     0,
     {kNotJson + "(line 1, column 18): a colon is missing after the key"}},
    {"Unclosed",
     "{\"IntervalToKill\": 60\n",
     1,
     0,
     {kNotJson + "(line 2, column 1): the file ends before every { and [ is closed"}},
    {"LeadingZero",
     R"({"IntervalToKill": 0300})",
     1,
     0,
     {kNotJson + "(line 1, column 20): a number with a leading zero (0300), which JSON refuses: "
                 "write 300"}},
    {"DecimalComma",
     R"({"DroppedEggs": {"CheckForEggsRange": 1500,0}})",
     1,
     0,
     {kNotJson + "(line 1, column 43): a decimal comma (1500,0): JSON writes a decimal point",
      "write 1500.0"}},
    {"PastedCommandWithItsQuotes",
     R"({"IgnoreDinos": ["admincheat SpawnDino ")" + std::string(kDodoPath) + R"(" 500 0 0 120"]})",
     1,
     0,
     {kNotJson +
      "(line 1, column 18): a console command pasted whole (admincheat SpawnDino "
      "\"…\"): its own double quote ends the text early; IgnoreDinos takes the path "
      "only: write \"" +
      kDodoPath + "\" in place of the whole command"}},
    {"CapitalTrue",
     R"({"KillEvenIfAdultDino": True})",
     1,
     0,
     {kNotJson + "(line 1, column 25): True must be written in lower case: true"}},
    {"CurlyQuotesAroundKey",
     "{\u201CIntervalToKill\u201D: 60}",
     1,
     0,
     {kNotJson + "(line 1, column 2): a curly quote (\u201C"}},
    {"LineBreakInText",
     "{\"IgnoreDinos\": [\"Blueprint'/Game/A.A'\n]}",
     1,
     0,
     {kNotJson + "(line 1, column 18): a text in double quotes runs past the end of its line"}},
    {"Backslash",
     R"({"IgnoreDinos": ["Blueprint'\Game\A.A'"]})",
     1,
     0,
     {kNotJson + "(line 1, column 29): a \\ inside double quotes starts an escape"}},
    {"NotUtf8",
     "{\"IgnoreDinos\": [\"Blueprint'/Game/Dr\xE4\x63he.Dr\xE4\x63he'\"]}",
     1,
     0,
     {kNotJson + "(line 1, column 37): a character that is not UTF-8"}},
    {"Utf16WithMark",
     std::string("\xFF\xFE{\0}\0", 6),
     1,
     0,
     {kNotJson + "(line 1, column 1): the file is saved as UTF-16",
      "save it again with the encoding UTF-8", kLogs}},
    {"Utf16BigEndian",
     std::string("\xFE\xFF\0{\0}", 6),
     1,
     0,
     {kNotJson + "(line 1, column 1): the file is saved as UTF-16"}},
    {"Utf16WithoutMark",
     std::string("{\0\"\0I\0\"\0:\0 \0\x31\0}\0", 16),
     1,
     0,
     {kNotJson + "(line 1, column 1): the file is saved as UTF-16"}},
    {"Utf32",
     std::string("\xFF\xFE\0\0{\0\0\0}\0\0\0", 12),
     1,
     0,
     {kNotJson + "(line 1, column 1): the file is saved as UTF-32"}},
    {"EmptyFile", "", 1, 0, {kNotJson + "(line 1, column 1): the file is empty", kLogs}},
    {"OnlyByteOrderMark", "\xEF\xBB\xBF", 1, 0, {"the file is empty"}},
    {"OnlyBlanks", "\n  \n", 1, 0, {"(line 1, column 1): the file holds only blanks"}},
    {"NumberTooLarge",
     R"({"IntervalToKill": 1e400})",
     1,
     0,
     {"config.json holds a number too large to read (line 1, column 20): the number 1e400",
      "the plugin logs: [json.exception.out_of_range.406] number overflow parsing '1e400'",
      "does not load"}},
    // A mark at the start of the file does not move the column.
    {"MarkThenComment",
     "\xEF\xBB\xBF{ # note\n}",
     1,
     0,
     {kNotJson + "(line 1, column 3): a comment (#...)"}},
};

// Each search restarts one past the previous hit, so overlapping matches all count: "aa" in "aaa"
// gives 2. Neither "warning: " nor "note: " can overlap itself, so for them this is a plain count.
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// This fixture holds no state; each parameter builds its own scratch folder in the test body.
class CheckCommandTest : public ::testing::TestWithParam<CheckCase> {};

// The exit status says whether the plugin takes the file; the output names what is wrong.
TEST_P(CheckCommandTest, ExitStatusAndNamedFault) {
  const CheckCase& c = GetParam();
  // Each run gets its own folder, so config.json and output.txt from one case cannot leak into
  // another.
  Scratch scratch;
  // The file is always named config.json, since the refusal texts start with that name, for
  // example "config.json is not valid JSON".
  const fs::path file = scratch.path() / "config.json";
  // Binary mode writes the bytes exactly as given: no newline translation, and the NUL bytes of
  // the UTF-16 cases are kept. Without text nothing is created, so `check` meets a missing file.
  if (c.text) std::ofstream(file, std::ios::binary) << *c.text;
  // The file path always comes right after "check", and a case's extra arguments follow it.
  std::vector<std::string> args = {"check", file.string()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  // The command runs as a separate process. The second argument is a path inside the same scratch
  // folder, passed to RunSim along with the arguments.
  const Outcome outcome = RunSim(args, scratch.path() / "output.txt");
  // Each expectation streams the whole output, so a failure shows everything the command printed,
  // not just the mismatched value.
  EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.output;
  // The counts must match exactly, so an extra warning fails the case just as a missing one does.
  // The cast matches the int field to the size_t count.
  EXPECT_EQ(Occurrences(outcome.output, "warning: "), static_cast<std::size_t>(c.warnings))
      << outcome.output;
  EXPECT_EQ(Occurrences(outcome.output, "note: "), static_cast<std::size_t>(c.notes))
      << outcome.output;
  // Every expected string is checked, not just the first, and each failure names the string that
  // is missing.
  for (const std::string& expected : c.output) {
    EXPECT_NE(outcome.output.find(expected), std::string::npos) << "missing: " << expected << "\n"
                                                                << outcome.output;
  }
}

// Both tables run the same test body. Each test is named after its case, so it shows as
// Configs/CheckCommandTest.ExitStatusAndNamedFault/Clean, and GoogleTest requires these names to
// be unique within a table and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Configs, CheckCommandTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
// The Texts prefix keeps these tests apart from the Configs ones in filters and reports.
INSTANTIATE_TEST_SUITE_P(Texts, CheckCommandTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder named as the file is a usage error too, not a refusal by the plugin.
TEST(CheckCommand, FolderIsUnreadable) {
  // The scratch folder itself is passed as the file: the path exists but is a directory.
  Scratch scratch;
  const Outcome outcome = RunSim({"check", scratch.path().string()}, scratch.path() / "output.txt");
  // Exit 2, the same as NoFile, marks this as a usage error rather than the plugin's refusal (1).
  EXPECT_EQ(outcome.exit_code, 2) << outcome.output;
  EXPECT_NE(outcome.output.find("it is a folder"), std::string::npos) << outcome.output;
}

}  // namespace
