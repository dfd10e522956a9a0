// The warnings about a config's raw text agree with what the plugin's reader makes of it;
// standard input and several files in one `check`; a deep file read without recursion. (The
// IgnoreDinos rule has its own tests, ignore_dinos_lint_test.cpp.)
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
#include "sim/server/check_command.h"
#include "src/core/config_rules.h"
#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sim::check::LintConfigText;
using sim::server::ExitStatus;
using sim::server::RunCheckCommand;
using tw_test::Contains;
using tw_test::Scratch;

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
    ExitStatus status;
  };
  const std::vector<Call> calls = {
      {{"-"}, false, ExitStatus::kOk},
      {{clean, "-"}, true, ExitStatus::kFailed},  // standard input holds a warning
      {{clean, warned}, false, ExitStatus::kOk},
      {{warned, clean}, true, ExitStatus::kFailed},
      {{refused, "-", clean}, false, ExitStatus::kFailed},
      {{clean, (scratch.path() / "missing.json").string(), refused}, false, ExitStatus::kUsage},
      {{"-", "-"}, false, ExitStatus::kUsage},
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

// --json: the same verdicts, lines and offered entries as the text, one document for all files,
// with the exit status; an unreadable file named with why.
TEST(CheckCommand, JsonHoldsWhatTheTextSays) {
  Scratch scratch;
  const std::string warned = tw_test::WriteFile(
      scratch, "warned.json", "{\"IgnoreDinos\": [\"rex, dodo\"], \"IntervalTokill\": 60}");
  const std::string latin1 = tw_test::WriteFile(scratch, "latin1.json", "{\"K\xe9\": 1}");
  const std::string missing = (scratch.path() / "missing.json").string();
  std::istringstream in;
  std::ostringstream text, text_err, out, err;
  const ExitStatus text_status = RunCheckCommand({warned, latin1}, true, in, text, text_err);
  EXPECT_EQ(RunCheckCommand({warned, latin1, missing}, true, in, out, err, true),
            ExitStatus::kUsage);
  const json document = json::parse(out.str());
  EXPECT_EQ(text_status, ExitStatus::kFailed);
  EXPECT_EQ(document["exit"], 2);
  ASSERT_EQ(document["files"].size(), 3u);
  const json& first = document["files"][0];
  EXPECT_EQ(first["file"], warned);
  EXPECT_EQ(first["verdict"], "accepted");
  ASSERT_EQ(first["warnings"].size(), 2u);
  for (const json& warning : first["warnings"]) {
    EXPECT_TRUE(Contains(text.str(), "warning: " + warning.get<std::string>())) << warning;
  }
  EXPECT_EQ(first["offered"].size(), 2u);
  // The reader's message quotes the byte that is not UTF-8: written as U+FFFD.
  EXPECT_EQ(document["files"][1]["verdict"], "refused");
  EXPECT_TRUE(Contains(document["files"][1]["reason"].get<std::string>(), "\xEF\xBF\xBD"))
      << document["files"][1].dump();
  EXPECT_TRUE(Contains(document["files"][2]["error"].get<std::string>(), "missing.json"));
}

}  // namespace
