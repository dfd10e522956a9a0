// The configuration document: reading the file, checking it, and the typed reads with default.
// These call the plugin's code directly (a static copy), with the simulated host behind it.
#include "src/core/config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <type_traits>
#include <variant>

#include "src/core/settings.h"
#include "tests/support/sim_test.h"
#include "tests/support/special_files.h"

namespace tw_test {
namespace {

using nlohmann::json;
using tarnwick::config;
using ::testing::HasSubstr;

// What a read gave: a value, or the message of the error it threw.
using Outcome = std::variant<int, bool, float, std::vector<std::string>, std::string>;

template <class T>
Outcome Try(T (*read)()) {
  try {
    return read();
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

struct ReadCase {
  const char* label;
  const char* document;
  Outcome (*read)();
  Outcome expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

namespace settings = tarnwick::settings;

Outcome Interval() {
  return Try(+[] { return tarnwick::ReadSetting(settings::kIntervalToKill); });
}
Outcome KillAdults() {
  return Try(+[] { return tarnwick::ReadSetting(settings::kKillEvenIfAdultDino); });
}
Outcome Ignore() {
  return Try(+[] { return tarnwick::ReadSetting(settings::kIgnoreDinos); });
}
Outcome IgnoreHas() {
  return Try(+[] { return tarnwick::StringListContains(settings::kIgnoreDinos, "b"); });
}
Outcome LimitEggs() {
  return Try(+[] { return tarnwick::ReadSetting(settings::kLimitDroppedEggCount); });
}
Outcome MaxEggs() {
  return Try(+[] { return tarnwick::ReadSetting(settings::kMaxDroppedEggsNearby); });
}
Outcome Range() {
  return Try(+[] { return tarnwick::ReadSetting(settings::kCheckForEggsRange); });
}

class TypedReadTest : public ::testing::TestWithParam<ReadCase> {
 protected:
  void TearDown() override { tarnwick::ReplaceConfig(json()); }
};

// A read gives the value by the library's conversions, or fails with the library's words after
// the name of the setting (and of the list entry) that failed.
TEST_P(TypedReadTest, GivesTheValueOrAnErrorNamingTheSetting) {
  tarnwick::ReplaceConfig(json::parse(GetParam().document));
  EXPECT_EQ(GetParam().read(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, TypedReadTest,
    ::testing::Values(
        ReadCase{"IntervalAbsent", "{}", Interval, 300},
        ReadCase{"IntervalFraction", R"({"IntervalToKill": 12.9})", Interval, 12},
        ReadCase{"IntervalNegativeFraction", R"({"IntervalToKill": -12.9})", Interval, -12},
        ReadCase{"IntervalTrue", R"({"IntervalToKill": true})", Interval, 1},
        ReadCase{"IntervalString", R"({"IntervalToKill": "300"})", Interval,
                 "IntervalToKill: type must be number, but is string"},
        ReadCase{"IntervalOtherCase", R"({"intervalToKill": 5, "IntervalToKill ": 6})", Interval,
                 300},
        ReadCase{"KillAdultsNumber", R"({"KillEvenIfAdultDino": 1})", KillAdults,
                 "KillEvenIfAdultDino: type must be boolean, but is number"},
        ReadCase{"IgnoreAbsent", "{}", Ignore, std::vector<std::string>{}},
        ReadCase{"IgnoreEmpty", R"({"IgnoreDinos": []})", Ignore, std::vector<std::string>{}},
        ReadCase{"IgnoreString", R"({"IgnoreDinos": "a"})", Ignore,
                 "IgnoreDinos: type must be array, but is string"},
        ReadCase{"IgnoreNumberInside", R"({"IgnoreDinos": ["a", 2]})", Ignore,
                 "IgnoreDinos[1]: type must be string, but is number"},
        // Read in place, the list is still checked whole: a match before a bad entry throws.
        ReadCase{"IgnoreInPlaceMatch", R"({"IgnoreDinos": ["a", "b"]})", IgnoreHas, true},
        ReadCase{"IgnoreInPlaceNoMatch", R"({"IgnoreDinos": ["B", "b "]})", IgnoreHas, false},
        ReadCase{"IgnoreInPlaceBadAfterMatch", R"({"IgnoreDinos": ["b", null]})", IgnoreHas,
                 "IgnoreDinos[1]: type must be string, but is null"},
        ReadCase{"IgnoreInPlaceNotArray", R"({"IgnoreDinos": {"b": 1}})", IgnoreHas,
                 "IgnoreDinos: type must be array, but is object"},
        ReadCase{"GroupEmpty", R"({"DroppedEggs": {}})", LimitEggs, false},
        ReadCase{"GroupNumber", R"({"DroppedEggs": 5})", LimitEggs,
                 "DroppedEggs: type must be object, but is number"},
        ReadCase{"LimitString", R"({"DroppedEggs": {"LimitDroppedEggCount": "true"}})", LimitEggs,
                 "DroppedEggs.LimitDroppedEggCount: type must be boolean, but is string"},
        ReadCase{"MaxNull", R"({"DroppedEggs": {"MaxDroppedEggsNearby": null}})", MaxEggs,
                 "DroppedEggs.MaxDroppedEggsNearby: type must be number, but is null"},
        ReadCase{"RangeArray", R"({"DroppedEggs": {"CheckForEggsRange": [800]}})", Range,
                 "DroppedEggs.CheckForEggsRange: type must be number, but is array"},
        // A number its type cannot hold fails the read rather than giving another value (the
        // file's check refuses the same numbers, so a setting that would be refused at reload never
        // acts at load either).
        ReadCase{"MaxBeyond32Bits", R"({"DroppedEggs": {"MaxDroppedEggsNearby": 4294967297}})",
                 MaxEggs,
                 "DroppedEggs.MaxDroppedEggsNearby: 4294967297 is outside the signed 32-bit range"},
        ReadCase{"IntervalHugeFraction", R"({"IntervalToKill": -1e12})", Interval,
                 "IntervalToKill: -1000000000000.0 is outside the signed 32-bit range"},
        ReadCase{"IntervalLargestFraction", R"({"IntervalToKill": 2147483647.9})", Interval,
                 2147483647},
        ReadCase{"RangeBeyondFloat", R"({"DroppedEggs": {"CheckForEggsRange": 1e39}})", Range,
                 "DroppedEggs.CheckForEggsRange: 1e+39 is outside the 32-bit float range"},
        ReadCase{"RangeInteger", R"({"DroppedEggs": {"CheckForEggsRange": 1500}})", Range, 1500.0f},
        ReadCase{"DocumentArray", "[1]", Interval,
                 "config.json: type must be object, but is array"},
        ReadCase{"DocumentArrayGroup", "[1]", MaxEggs,
                 "config.json: type must be object, but is array"},
        ReadCase{"DocumentNumberList", "7", IgnoreHas,
                 "config.json: type must be object, but is number"}),
    [](const auto& info) { return std::string(info.param.label); });

// Every setting of src/core/settings.h, as the plugin reads it: its own place in the document
// (its group first), and a list through the ignore test as well as whole.
template <class T>
json Holding(const tarnwick::Setting<T>& setting, const json& value) {
  json document = json::object();
  if (setting.group) {
    document[setting.group][setting.key] = value;
  } else {
    document[setting.key] = value;
  }
  return document;
}

// What reading `setting` from the document in force gave: "" or the message it threw.
template <class T>
std::string ReadFault(const tarnwick::Setting<T>& setting) {
  try {
    (void)tarnwick::ReadSetting(setting);
    if constexpr (std::is_same_v<T, tarnwick::StringList>) {
      (void)tarnwick::StringListContains(setting, "7");
    }
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::string FirstProblem(const json& document) {
  const std::vector<std::string> problems = tarnwick::FindConfigProblems(document);
  return problems.empty() ? "" : problems.front();
}

// Whether the file's check names `setting`, its group or the document.
template <class T>
bool Named(const json& document, const tarnwick::Setting<T>& setting) {
  const std::vector<std::string> named = tarnwick::FindConfigProblems(document, 1).named;
  const auto has = [&named](const std::string& name) {
    return std::find(named.begin(), named.end(), name) != named.end();
  };
  return has("config.json") || (setting.group && has(setting.group)) ||
         has(tarnwick::SettingName(setting.group, setting.key));
}

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { tarnwick::ReplaceConfig(json()); }
};

// A setting absent from the document, or its group absent, reads as its declared default.
TEST_F(SettingsTest, EveryAbsentSettingReadsAsItsDefault) {
  for (const char* text : {"{}", R"({"DroppedEggs": {}})"}) {
    tarnwick::ReplaceConfig(json::parse(text));
    tarnwick::ForEachSetting([&](const auto& setting) {
      using T = std::remove_cvref_t<decltype(setting.fallback)>;
      if constexpr (std::is_same_v<T, tarnwick::StringList>) {
        EXPECT_EQ(tarnwick::ReadSetting(setting), std::vector<std::string>{}) << setting.key;
        EXPECT_FALSE(tarnwick::StringListContains(setting, "")) << setting.key;
      } else {
        EXPECT_EQ(tarnwick::ReadSetting(setting), setting.fallback) << setting.key;
      }
    });
  }
}

// The reload's check refuses exactly the values a read refuses, in the same words, for every
// setting and every kind of JSON value (numbers beyond the read type's range included), and a group
// that is not an object fails each of its settings' reads as the check names it.
TEST_F(SettingsTest, EveryReadRefusesWhatTheFileCheckRefusesInTheSameWords) {
  const json values = json::parse(
      R"([null, true, false, 7, -12.9, 2147483647.9, 4294967296, -1e12, 1e39, "7", [], ["7"], [7],
          {"7": 7}])");
  tarnwick::ForEachSetting([&](const auto& setting) {
    for (const json& value : values) {
      const json document = Holding(setting, value);
      tarnwick::ReplaceConfig(document);
      EXPECT_EQ(ReadFault(setting), FirstProblem(document)) << document.dump();
      EXPECT_EQ(Named(document, setting), !ReadFault(setting).empty()) << document.dump();
    }
    if (setting.group) {
      const json document = {{setting.group, 7}};
      tarnwick::ReplaceConfig(document);
      EXPECT_EQ(ReadFault(setting),
                std::string(setting.group) + ": type must be object, but is number");
      EXPECT_EQ(FirstProblem(document), ReadFault(setting));
      EXPECT_TRUE(Named(document, setting));
    }
    const json not_an_object = json::array({7});
    tarnwick::ReplaceConfig(not_an_object);
    EXPECT_TRUE(Named(not_an_object, setting));
    EXPECT_FALSE(ReadFault(setting).empty());
  });
}

// Past the first `keep` problems the check only counts, and still names every setting it refuses;
// the first ones are those of the whole list.
TEST(ConfigProblemsTest, KeepsTheFirstCountsAllNamesEach) {
  const json document = json::parse(
      R"({"IntervalToKill": "300", "IgnoreDinos": [1, "a", 2, 3, 4, 5, 6, 7, 8, 9, 10],
          "DroppedEggs": {"CheckForEggsRange": null}})");
  const std::vector<std::string> all = tarnwick::FindConfigProblems(document);
  ASSERT_EQ(all.size(), 12u);
  for (const std::size_t keep : {0, 1, 3, 12, 20}) {
    const tarnwick::ConfigProblems kept = tarnwick::FindConfigProblems(document, keep);
    EXPECT_EQ(kept.total, all.size()) << keep;
    EXPECT_EQ(kept.first,
              std::vector<std::string>(all.begin(), all.begin() + std::min(keep, all.size())));
    EXPECT_EQ(kept.named, (std::vector<std::string>{"IntervalToKill", "IgnoreDinos",
                                                    "DroppedEggs.CheckForEggsRange"}));
  }
  EXPECT_EQ(tarnwick::FindConfigProblems(json::parse("{}"), 5).total, 0u);
}

// ReleaseDocument empties a document of any shape, nested deeper than a config or not.
TEST(ReleaseDocumentTest, EmptiesADocumentOfAnyShape) {
  json document = json::parse(
      R"({"a": [1, [2, [3, {"b": [4, "five", {}]}]], []], "c": {"d": {"e": [null]}}, "f": 6})");
  tarnwick::ReleaseDocument(document);
  EXPECT_TRUE(document.is_object());
  EXPECT_TRUE(document.empty());

  json deep = json::array();
  json* innermost = &deep;
  for (int i = 0; i < 1000; ++i) innermost = &innermost->emplace_back(json::array({i}));
  tarnwick::ReleaseDocument(deep);
  EXPECT_EQ(deep, json::array());

  json number = 7;
  tarnwick::ReleaseDocument(number);
  EXPECT_EQ(number, 7);
}

// The file: path, byte-order mark, trailing text, and refusals that keep the document whole.
class ReadConfigTest : public SimTest {
 protected:
  void TearDown() override {
    tarnwick::ReplaceConfig(json());
    SimTest::TearDown();
  }
  std::string ReadError() {
    try {
      tarnwick::ReadConfig();
      return "";
    } catch (const std::exception& error) {
      return error.what();
    }
  }
};

TEST_F(ReadConfigTest, ReadsTheFileBelowTheCurrentDirectory) {
  WriteConfig("\xEF\xBB\xBF{\"IntervalToKill\": 5} trailing text, never read {{{");
  EXPECT_EQ(ReadError(), "");
  EXPECT_EQ(config, json::parse(R"({"IntervalToKill": 5})"));
}

struct RefusedFile {
  const char* label;
  // null: no file; "<dir>": a folder in its place; "<fifo>": a FIFO that nobody writes to;
  // "<device>": a link to a device that never ends
  const char* text;
  const char* error;
};
void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.label; }

class RefusedFileTest : public ReadConfigTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFileTest, KeepsThePreviousDocumentWhole) {
  WriteConfig(R"({"IntervalToKill": 9, "IgnoreDinos": ["x"]})");
  ASSERT_EQ(ReadError(), "");
  const json before = config;
  const RefusedFile& c = GetParam();
  RemoveConfig();
  const std::string text = c.text ? c.text : "";
  if (text == "<dir>") {
    std::filesystem::create_directory(ConfigPath());
  } else if (text == "<fifo>") {
    if (!MakeFifo(ConfigPath())) GTEST_SKIP() << "no FIFOs on this platform";
  } else if (text == "<device>") {
    const auto device = EndlessDevice();
    if (!device) GTEST_SKIP() << "no endless device on this platform";
    std::filesystem::create_symlink(*device, ConfigPath());
  } else if (c.text) {
    WriteConfig(c.text);
  }
  EXPECT_THAT(ReadError(), HasSubstr(c.error));
  EXPECT_EQ(config, before);
  std::filesystem::remove_all(ConfigPath());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedFile{"Missing", nullptr, "Can't open config.json"},
        RefusedFile{"Directory", "<dir>", "Can't open config.json"},
        // Neither is read from: the read returns at once instead of waiting for a writer, or
        // reading zeros until memory runs out.
        RefusedFile{"Fifo", "<fifo>", "Can't open config.json"},
        RefusedFile{"EndlessDevice", "<device>", "Can't open config.json"},
        RefusedFile{"Empty", "", "parse_error.101"},
        RefusedFile{"Blanks", "  \n\t ", "parse_error.101"},
        // Broken off inside the object after a member and the next key: nothing of it is kept.
        RefusedFile{"Truncated", R"({"IntervalToKill": 100, "KillEvenIfAdultDino")",
                    "parse_error.101"},
        RefusedFile{"BomInTheMiddle", "{\"IntervalToKill\": \xEF\xBB\xBF 5}", "parse_error.101"},
        RefusedFile{"InvalidUtf8", "{\"IgnoreDinos\": [\"\xC3\x28\"]}", "parse_error.101"},
        RefusedFile{"Array", "[]", "config.json: type must be object, but is array"},
        RefusedFile{"Null", "null", "config.json: type must be object, but is null"},
        RefusedFile{"IntervalString", R"({"IntervalToKill": "5"})",
                    "IntervalToKill: type must be number, but is string"},
        RefusedFile{"IntervalHuge", R"({"IntervalToKill": 4294967296})",
                    "IntervalToKill: 4294967296 is outside the signed 32-bit range"},
        RefusedFile{"IntervalHugeFloat", R"({"IntervalToKill": 1e12})",
                    "IntervalToKill: 1000000000000.0 is outside the signed 32-bit range"},
        RefusedFile{"IgnoreElement", R"({"IgnoreDinos": ["a", "b", 3]})",
                    "IgnoreDinos[2]: type must be string, but is number"},
        RefusedFile{"DestroyNull", R"({"KillInsteadOfDestroy": null})",
                    "KillInsteadOfDestroy: type must be boolean, but is null"},
        RefusedFile{"GroupNotObject", R"({"DroppedEggs": [1]})",
                    "DroppedEggs: type must be object, but is array"},
        RefusedFile{"GroupLimit", R"({"DroppedEggs": {"LimitDroppedEggCount": "yes"}})",
                    "DroppedEggs.LimitDroppedEggCount: type must be boolean, but is string"},
        RefusedFile{
            "GroupMax", R"({"DroppedEggs": {"MaxDroppedEggsNearby": -2147483649}})",
            "DroppedEggs.MaxDroppedEggsNearby: -2147483649 is outside the signed 32-bit range"},
        RefusedFile{"GroupRange", R"({"DroppedEggs": {"CheckForEggsRange": 1e39}})",
                    "DroppedEggs.CheckForEggsRange: 1e+39 is outside the 32-bit float range"}),
    [](const auto& info) { return std::string(info.param.label); });

// Values the readers accept pass the check, at the edges of their ranges too.
TEST_F(ReadConfigTest, AcceptsEveryValueItsReadersAccept) {
  WriteConfig(R"({"IntervalToKill": -2147483648, "KillEvenIfAdultDino": false,
                  "IgnoreDinos": [], "KillInsteadOfDestroy": true, "Unknown": [null],
                  "DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 2147483647.9,
                                  "CheckForEggsRange": true}})");
  EXPECT_EQ(ReadError(), "");
  WriteConfig(R"({"IntervalToKill": true, "DroppedEggs": {"CheckForEggsRange": -3.4e38}})");
  EXPECT_EQ(ReadError(), "");
}

}  // namespace
}  // namespace tw_test
