// Hostile input files through `check`, `run SCENARIO`, `run --config` and serve's password file:
// what tarnwick-sim refuses to read (not a regular file, too large, nested too deep, more creatures
// than a run may hold, a number out of range), each with its exit status and a sentence naming the
// file and the limit; text from them that would act on a terminal, shown escaped; outputs that are
// not regular files, refused; and a summary, a help or a version that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sim_process.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;
using tw_test::Contains;
using tw_test::Outcome;
using tw_test::RunSim;
using tw_test::Scratch;
using tw_test::WriteFile;

constexpr std::uintmax_t kSizeLimit = std::uintmax_t{64} << 20;
constexpr const char* kOneSecond = R"({"until": 1})";

// The file is given as: the config `check` judges, the scenario `run` plays, the config `run
// --config` uses, serve's RCON password file, or an output `run` writes (--html, --report).
enum class Via { kCheck, kRunScenario, kRunConfig, kServePassword, kRunHtml, kRunReport };

// Makes the hostile file in the scratch folder; nothing when the platform cannot (the case is
// skipped).
using Maker = std::function<std::optional<fs::path>(const Scratch&)>;

struct HostileCase {
  const char* name;
  Via via;
  Maker make;
  int exit_code;
  std::vector<std::string> output;       // each must appear
  std::vector<std::string> absent = {};  // none may appear (bytes as the input holds them)
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

Maker Text(std::string text) {
  return [text](const Scratch& scratch) -> std::optional<fs::path> {
    return fs::path(WriteFile(scratch, "input.json", text));
  };
}

Maker Fifo() {
  return [](const Scratch& scratch) -> std::optional<fs::path> {
    const fs::path path = scratch.path() / "fifo.json";
    if (!tw_test::MakeFifo(path)) return std::nullopt;
    return path;
  };
}

Maker Device() {
  return [](const Scratch&) { return tw_test::EndlessDevice(); };
}

Maker Folder() {
  return [](const Scratch& scratch) -> std::optional<fs::path> { return scratch.path(); };
}

// A file of `size` bytes that holds nothing (sparse where the file system allows): its size is
// refused before a byte of it is read.
Maker Sized(std::uintmax_t size) {
  return [size](const Scratch& scratch) -> std::optional<fs::path> {
    const fs::path path = WriteFile(scratch, "big.json", "");
    fs::resize_file(path, size);
    return path;
  };
}

std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A config whose deepest value sits `levels` objects and arrays deep, the document included.
std::string ConfigNested(int levels) { return R"({"x": )" + Nested(levels - 1) + "}"; }

// A scenario whose config sits inside it, nested `levels` deep in all.
std::string ScenarioNested(int levels) {
  return R"({"until": 1, "config": {"x": )" + Nested(levels - 2) + "}}";
}

std::string Populates(int events, int count) {
  std::string list;
  for (int i = 0; i < events; ++i) {
    list += (i ? ", " : "") + std::string(R"({"at": 0, "populate": {"count": )") +
            std::to_string(count) + "}}";
  }
  return R"({"until": 1, "events": [)" + list + "]}";
}

const std::string kFifoRefused = "it is a FIFO (named pipe); tarnwick-sim reads only regular files";
const std::string kNotWritten = "; tarnwick-sim writes only regular files; nothing ran";
const std::string kDevice = "it is a device; tarnwick-sim reads only regular files";
const std::string kTooLarge = "more than the 64 MiB tarnwick-sim reads from a ";
const std::string kTooDeep = "nested deeper than 100 levels";
const std::string kDepthLimit = "tarnwick-sim reads JSON nested at most 100 levels deep";
const std::string kScenarioRefused = "scenario refused, nothing ran";

const HostileCase kHostileCases[] = {
    // Not a regular file: a FIFO nobody writes to, a device without end, a folder.
    {"CheckFifo", Via::kCheck, Fifo(), 2, {"cannot read the config file", kFifoRefused}},
    {"RunFifo",
     Via::kRunScenario,
     Fifo(),
     2,
     {kScenarioRefused, "cannot read the scenario", kFifoRefused}},
    {"RunConfigFifo",
     Via::kRunConfig,
     Fifo(),
     2,
     {"cannot read the config file", kFifoRefused, "nothing ran"}},
    {"CheckDevice", Via::kCheck, Device(), 2, {kDevice}},
    // serve's password file: refused before RCON starts, never read without end.
    {"ServePasswordFifo",
     Via::kServePassword,
     Fifo(),
     1,
     {"cannot read the RCON password file", kFifoRefused}},
    {"ServePasswordDevice", Via::kServePassword, Device(), 1, {kDevice}},
    {"ServePasswordOverSize",
     Via::kServePassword,
     Sized((std::uintmax_t{1} << 20) + 1),
     1,
     {"it is 1048577 bytes, more than the 1 MiB tarnwick-sim reads from a RCON password file"}},
    {"RunConfigDevice", Via::kRunConfig, Device(), 2, {kDevice, "nothing ran"}},
    {"RunFolder", Via::kRunScenario, Folder(), 2, {"it is a folder"}},
    // Outputs: a FIFO nobody reads (the run would wait at its end for ever), a folder, a device:
    // refused before the scenario runs.
    {"RunHtmlFifo",
     Via::kRunHtml,
     Fifo(),
     2,
     {"cannot write the HTML page to", "it is a FIFO (named pipe)" + kNotWritten}},
    {"RunReportFolder",
     Via::kRunReport,
     Folder(),
     2,
     {"cannot write the report to", "it is a folder" + kNotWritten}},
    {"RunReportDevice", Via::kRunReport, Device(), 2, {"it is a device" + kNotWritten}},
    // Size: one byte over the limit, refused before it is read.
    {"CheckOverSize",
     Via::kCheck,
     Sized(kSizeLimit + 1),
     2,
     {"it is 67108865 bytes, " + kTooLarge + "config file"}},
    {"RunOverSize", Via::kRunScenario, Sized(kSizeLimit + 1), 2, {kTooLarge + "scenario"}},
    {"RunConfigOverSize", Via::kRunConfig, Sized(kSizeLimit + 1), 2, {kTooLarge + "config file"}},
    // Nesting: 100 levels are read, 101 are not; the position is the bracket that opens the 101st.
    {"CheckAtDepthLimit", Via::kCheck, Text(ConfigNested(100)), 0, {"accepted by the plugin"}},
    {"CheckTooDeep",
     Via::kCheck,
     Text(ConfigNested(101)),
     2,
     {kTooDeep + " (line 1, column 106)", kDepthLimit}},
    {"CheckTooDeepOnlyAfterSyntaxError",
     Via::kCheck,
     Text("{\"x\": ]" + Nested(200) + "}"),
     1,
     {"not valid JSON"}},
    {"RunAtDepthLimit",
     Via::kRunScenario,
     Text(ScenarioNested(100)),
     0,
     {"accepted by the plugin"}},
    {"RunTooDeep",
     Via::kRunScenario,
     Text(ScenarioNested(101)),
     2,
     {kScenarioRefused, kTooDeep + " (line 1, column 128)", kDepthLimit}},
    {"RunConfigTooDeep",
     Via::kRunConfig,
     Text(ConfigNested(101)),
     2,
     {kTooDeep, kDepthLimit, "nothing ran"}},
    // A number no double holds: refused with its place, not the JSON library's bare text.
    {"RunNumberOutOfRange",
     Via::kRunScenario,
     Text(R"({"until": 1e400})"),
     2,
     {kScenarioRefused, "the number 1e400 is out of range (line 1, column 15)"}},
    // The creatures of a whole scenario, spawned and generated: refused before the run starts.
    {"RunPopulationOneOverLimit",
     Via::kRunScenario,
     Text(R"({"until": 1, "events": [{"at": 0, "populate": {"count": 10000000}},
              {"at": 0, "spawn": {"name": "one", "class": null}}]})"),
     2,
     {"events[1].spawn: brings the creatures of the scenario to 10000001"}},
    {"RunPopulationOverLimit",
     Via::kRunScenario,
     Text(Populates(3, 4'000'000)),
     2,
     {kScenarioRefused,
      "events[2].populate.count: brings the creatures of the scenario to 12000000 (spawned and "
      "populated together); a scenario holds at most 10000000"}},
    // Text from the input shown escaped, never acting on the terminal: an OSC 52 clipboard
    // write in a config key, a right-to-left override and escapes in names and a command, and a
    // config file in Latin-1 (U+FFFD, as the JSON report shows it).
    {"CheckControlCharactersInKey",
     Via::kCheck,
     Text(R"({"\u001b]52;c;aGk=\u0007": 1})"),
     0,
     {R"(key "<U+001B>]52;c;aGk=<U+0007>")"},
     {"\x1b", "\x07"}},
    {"RunControlsAndBidiInNames",
     Via::kRunScenario,
     Text(R"({"until": 1, "description": "a\u202eb\u001b[2J", "config": {}, "events": [
        {"at": 0, "spawn": {"name": "x\u202ey\u0007", "class": "/Game/\u2066A.A_C"}},
        {"at": 1, "console": {"command": "say \u001b]0;pwned\u0007"}}]})"),
     0,
     {"a<U+202E>b<U+001B>[2J", "x<U+202E>y<U+0007>", "Blueprint'/Game/<U+2066>A.A'",
      "say <U+001B>]0;pwned<U+0007>"},
     {"\x1b", "\x07", "\xE2\x80\xAE", "\xE2\x81\xA6"}},
    {"RunConfigInvalidUtf8",
     Via::kRunConfig,
     Text("{\"IgnoreDinos\": [\"caf\xE9\"]}"),
     3,
     {"[\"caf\xEF\xBF\xBD\"]"},
     {"caf\xE9"}},
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

// Each hostile file is refused at once (nothing blocks, nothing reads without end) with its exit
// status and a sentence that names the file and the limit.
TEST_P(HostileInputTest, RefusedWithExitStatusAndSentence) {
  const HostileCase& c = GetParam();
  Scratch scratch;
  const std::optional<fs::path> file = c.make(scratch);
  if (!file) GTEST_SKIP() << "this platform has no such file";
  std::vector<std::string> args;
  switch (c.via) {
    case Via::kCheck:
      args = {"check", file->string()};
      break;
    case Via::kRunScenario:
      args = {"run", file->string()};
      break;
    case Via::kRunConfig:
      args = {"run", WriteFile(scratch, "s.json", kOneSecond), "--config", file->string()};
      break;
    case Via::kRunHtml:
    case Via::kRunReport:
      args = {"run", WriteFile(scratch, "s.json", kOneSecond),
              c.via == Via::kRunHtml ? "--html" : "--report", file->string()};
      break;
    case Via::kServePassword:
      args = {"serve",
              "--server-dir",
              (scratch.path() / "server").string(),
              "--rcon-port",
              "0",
              "--rcon-password-file",
              file->string()};
      break;
  }
  const Outcome outcome = RunSim(args, scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.output;
  for (const std::string& part : c.output) {
    EXPECT_TRUE(Contains(outcome.output, part)) << "missing: " << part << "\n" << outcome.output;
  }
  for (const std::string& part : c.absent) {
    EXPECT_FALSE(Contains(outcome.output, part)) << "shown raw: " << part << "\n" << outcome.output;
  }
  if (c.exit_code == 2 && c.via != Via::kCheck) {
    EXPECT_FALSE(Contains(outcome.output, "Wall time")) << "it ran: " << outcome.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInputTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A config file that is not UTF-8 shows the same U+FFFD in the report and in the page (and no
// raw byte of it in either).
TEST(HostileOutput, ReportAndPageShowTheSameReplacement) {
  Scratch scratch;
  const fs::path report = scratch.path() / "report.json";
  const fs::path page = scratch.path() / "page.html";
  const Outcome outcome =
      RunSim({"run", WriteFile(scratch, "s.json", kOneSecond), "--config",
              WriteFile(scratch, "latin1.json", "{\"IgnoreDinos\": [\"caf\xE9\"]}"), "--report",
              report.string(), "--html", page.string()},
             scratch.path() / "output.txt");
  EXPECT_EQ(outcome.exit_code, 3) << outcome.output;
  const std::string report_text = tw_test::ReadFile(report);
  const std::string page_text = tw_test::ReadFile(page);
  EXPECT_TRUE(Contains(report_text, "caf\xEF\xBF\xBD")) << report_text;
  EXPECT_TRUE(Contains(page_text, "caf\xEF\xBF\xBD"));
  EXPECT_FALSE(Contains(report_text + page_text, "caf\xE9"));
}

// Output that cannot be written (a full disk) fails the run, the check, the help and the version
// instead of exiting 0.
TEST(HostileOutput, OutputThatCannotBeWrittenFails) {
  const auto full = tw_test::FullDevice();
  if (!full) GTEST_SKIP() << "this platform has no full device";
  Scratch scratch;
  const std::vector<std::vector<std::string>> commands = {
      {"run", WriteFile(scratch, "s.json", kOneSecond)},
      {"check", WriteFile(scratch, "c.json", R"({"IntervalToKill": 5})")},
      {"--help"},
      {"run", "--help"},
      {"--version"}};
  for (const std::vector<std::string>& args : commands) {
    EXPECT_EQ(tw_test::RunChild(tw_test::kSimBinary, args, tw_test::kSourceDir, *full), 1)
        << args[0] << " " << args.back();
  }
}

}  // namespace
