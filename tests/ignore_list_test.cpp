// The ignore test against the plain scan of IgnoreDinos: the index built from the document in
// force must decide every blueprint path as reading the list entry by entry does, fail as that
// read fails, and follow every write of the document (a reload, a refused reload, a document put
// in place directly).
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/core/string_set.h"
#include "src/culling/cull_check.h"
#include "src/host/fstring.h"
#include "src/host/utf16.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using nlohmann::json;

const std::u16string kDodo =
    u"Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'";
const std::string kDodoUtf8 =
    "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'";

// What a test of the list gave: "true", "false", or the type and message of what it threw.
std::string Decide(const std::function<bool()>& test) {
  try {
    return test() ? "true" : "false";
  } catch (const std::exception& error) {
    return std::string(typeid(error).name()) + ": " + error.what();
  }
}

// The plugin's ignore test, the plain scan of the same text, and the spec's literal read (the whole
// list copied out of the document, then compared entry by entry).
std::string Indexed(const std::u16string& path) {
  return Decide([&] { return IsIgnoredDino(FString(std::u16string_view(path))); });
}
std::string Scanned(const std::u16string& path) {
  return Decide([&] {
    return tarnwick::ScanStringList(tarnwick::settings::kIgnoreDinos,
                                    tarnwick::platform::Utf16ToUtf8(path));
  });
}
std::string Literal(const std::u16string& path) {
  return Decide([&] {
    const auto list = tarnwick::config.value("IgnoreDinos", std::vector<std::string>());
    const std::string text = tarnwick::platform::Utf16ToUtf8(path);
    for (const std::string& entry : list) {
      if (entry == text) return true;
    }
    return false;
  });
}

struct IgnoreCase {
  const char* label;
  std::string document;
  std::u16string path;
  const char* expected;  // "true", "false", or the failure's message
};
void PrintTo(const IgnoreCase& c, std::ostream* os) { *os << c.label; }

std::u16string Long(char16_t unit, std::size_t units) {
  return u"Blueprint'" + std::u16string(units, unit) + u"'";
}

class IgnoreListTest : public SimTest, public ::testing::WithParamInterface<IgnoreCase> {
 protected:
  void TearDown() override {
    tarnwick::ReplaceConfig(json());
    SimTest::TearDown();
  }
};

TEST_P(IgnoreListTest, DecidesAsThePlainScanDoes) {
  const IgnoreCase& c = GetParam();
  tarnwick::ReplaceConfig(json::parse(c.document));
  const std::string scanned = Scanned(c.path);
  if (std::string(c.expected) == "true" || std::string(c.expected) == "false") {
    EXPECT_EQ(scanned, c.expected);
  } else {
    EXPECT_NE(scanned.find(std::string(": ") + c.expected), std::string::npos) << scanned;
  }
  // The first test builds the index, the second uses it: both decide as the scan does, and a
  // failure comes again, the same, at every test.
  EXPECT_EQ(Indexed(c.path), scanned);
  EXPECT_EQ(Indexed(c.path), scanned);
  if (scanned == "true" || scanned == "false") {
    EXPECT_EQ(Literal(c.path), scanned);
  }
}

// Entries as the file holds them (UTF-8 JSON); paths as the game gives them (UTF-16).
INSTANTIATE_TEST_SUITE_P(
    Paths, IgnoreListTest,
    ::testing::Values(
        IgnoreCase{"Exact",
                   R"({"IgnoreDinos": ["x", "Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP'"]})",
                   kDodo, "true"},
        IgnoreCase{"BlankAfter",
                   R"({"IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP' "]})",
                   kDodo, "false"},
        IgnoreCase{"BlankBefore",
                   R"({"IgnoreDinos": [" Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP'"]})",
                   kDodo, "false"},
        IgnoreCase{"ClassSuffixKept",
                   R"({"IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP_C'"]})",
                   kDodo, "false"},
        IgnoreCase{"OtherCase",
                   R"({"IgnoreDinos": ["blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP'"]})",
                   kDodo, "false"},
        IgnoreCase{"OneLetterOtherCase",
                   R"({"IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_bP'"]})",
                   kDodo, "false"},
        IgnoreCase{"PrefixOnly", R"({"IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Dodo/"]})",
                   kDodo, "false"},
        IgnoreCase{"NonAscii", R"({"IgnoreDinos": ["Blueprint'/Game/Caf\u00e9/R\ud83e\udd96'"]})",
                   u"Blueprint'/Game/Caf\u00E9/R\U0001F996'", "true"},
        IgnoreCase{"NonAsciiOtherForm",
                   R"({"IgnoreDinos": ["Blueprint'/Game/Cafe\u0301/R\ud83e\udd96'"]})",
                   u"Blueprint'/Game/Caf\u00E9/R\U0001F996'", "false"},
        // An unpaired surrogate of the path becomes U+FFFD (EF BF BD), as the conversion has it.
        IgnoreCase{"UnpairedHighAsReplacement", R"({"IgnoreDinos": ["Blueprint'a\ufffdb'"]})",
                   std::u16string(u"Blueprint'a") + char16_t{0xD800} + u"b'", "true"},
        IgnoreCase{"UnpairedLowAtEndAsReplacement", R"({"IgnoreDinos": ["Blueprint'a\ufffd'"]})",
                   std::u16string(u"Blueprint'a") + char16_t{0xDFFF} + u"'", "true"},
        IgnoreCase{"UnpairedNotTheSurrogateItself", R"({"IgnoreDinos": ["Blueprint'ab'"]})",
                   std::u16string(u"Blueprint'a") + char16_t{0xD800} + u"b'", "false"},
        IgnoreCase{"Duplicates",
                   R"({"IgnoreDinos": ["x", "x", "Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP'", "Blueprint'/Game/PrimalEarth/)"
                   R"(Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'"]})",
                   kDodo, "true"},
        IgnoreCase{"DuplicatesWithoutMatch", R"({"IgnoreDinos": ["x", "x", "y", "x"]})", kDodo,
                   "false"},
        IgnoreCase{"EmptyList", R"({"IgnoreDinos": []})", kDodo, "false"},
        IgnoreCase{"Absent", R"({"KillEvenIfAdultDino": true})", kDodo, "false"},
        IgnoreCase{"EmptyEntryMatchesTheEmptyPath", R"({"IgnoreDinos": ["x", ""]})", u"", "true"},
        IgnoreCase{"EmptyPathAgainstQuotes", R"({"IgnoreDinos": ["Blueprint''"]})", u"", "false"},
        IgnoreCase{"ManyEntries",
                   R"({"IgnoreDinos": ["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",)"
                   R"( "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "Blueprint'v'"]})",
                   u"Blueprint'v'", "true"},
        // Longer than the check's stack buffer: converted on the heap, decided the same.
        IgnoreCase{"LongPath",
                   (R"({"IgnoreDinos": [")" +
                    tarnwick::platform::Utf16ToUtf8(Long(u'\u00E9', 900)) + R"("]})"),
                   Long(u'\u00E9', 900), "true"},
        IgnoreCase{"NotAList", R"({"IgnoreDinos": "x"})", kDodo,
                   "IgnoreDinos: type must be array, but is string"},
        IgnoreCase{"ANumberAfterTheMatch",
                   R"({"IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Dodo/)"
                   R"(Dodo_Character_BP.Dodo_Character_BP'", 3]})",
                   kDodo, "IgnoreDinos[1]: type must be string, but is number"},
        IgnoreCase{"NullEntry", R"({"IgnoreDinos": [null]})", kDodo,
                   "IgnoreDinos[0]: type must be string, but is null"},
        IgnoreCase{"DocumentNotAnObject", R"(["IgnoreDinos"])", kDodo,
                   "config.json: type must be object, but is array"}),
    [](const auto& info) { return std::string(info.param.label); });

class IgnoreListReloadTest : public SimTest {
 protected:
  void TearDown() override {
    tarnwick::ReplaceConfig(json());
    SimTest::TearDown();
  }
  // The list's decisions for the three paths a, b and c.
  std::string Decisions() { return Indexed(u"a") + " " + Indexed(u"b") + " " + Indexed(u"c"); }
  bool Reload(const std::string& text) {
    WriteConfig(text);
    try {
      tarnwick::ReadConfig();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

// Between two checks: a reload is in force at the next one; a refused reload (not JSON, a wrongly
// typed list, no file) leaves the list in force; a document kept at load with a wrongly typed list
// fails every check, as the scan does, until a reload mends it.
TEST_F(IgnoreListReloadTest, EveryWriteOfTheDocumentIsInForceAtTheNextCheck) {
  ASSERT_TRUE(Reload(R"({"IgnoreDinos": ["a"]})"));
  EXPECT_EQ(Decisions(), "true false false");
  ASSERT_TRUE(Reload(R"({"IgnoreDinos": ["b", "c"]})"));
  EXPECT_EQ(Decisions(), "false true true");
  EXPECT_FALSE(Reload(R"({"IgnoreDinos": ["a")"));
  EXPECT_EQ(Decisions(), "false true true") << "a refused reload keeps the list in force";
  EXPECT_FALSE(Reload(R"({"IgnoreDinos": ["a", 1]})"));
  EXPECT_EQ(Decisions(), "false true true");
  RemoveConfig();
  EXPECT_THROW(tarnwick::ReadConfig(), std::runtime_error);
  EXPECT_EQ(Decisions(), "false true true");

  WriteConfig(R"({"IgnoreDinos": ["a", 1]})");
  EXPECT_EQ(tarnwick::ReadConfigAtLoad(10).total, 1u) << "kept at load, with its problem";
  const std::string failure = Scanned(u"a");
  EXPECT_NE(failure.find(": IgnoreDinos[1]: type must be string, but is number"), std::string::npos)
      << failure;
  EXPECT_EQ(Decisions(), failure + " " + failure + " " + failure);

  ASSERT_TRUE(Reload(R"({"IgnoreDinos": ["c"]})"));
  EXPECT_EQ(Decisions(), "false false true");
  ASSERT_TRUE(Reload(R"({})"));
  EXPECT_EQ(Decisions(), "false false false");
  tarnwick::ReplaceConfig(json::parse(R"({"IgnoreDinos": ["a", "b"]})"));
  EXPECT_EQ(Decisions(), "true true false") << "a document put in place directly";
}

// The set alone, grown one string at a time (the index reserves room first): every string
// inserted is found, once, through every growth of the table; strings that differ in length, in
// one byte or by a NUL are not.
TEST(StringSetTest, FindsExactlyTheStringsInsertedThroughEveryGrowth) {
  tarnwick::StringSet set;
  EXPECT_FALSE(set.Contains(""));
  std::vector<std::string> inserted;
  for (int i = 0; i < 1000; ++i) {
    inserted.push_back("Blueprint'/Game/Mods/Dino_" + std::to_string(i) + "'");
    set.Insert(inserted.back());
    set.Insert(inserted.back());
  }
  set.Insert("");
  set.Insert(std::string("a\0b", 3));
  EXPECT_EQ(set.size(), 1002u);
  for (const std::string& text : inserted) {
    ASSERT_TRUE(set.Contains(text)) << text;
    EXPECT_FALSE(set.Contains(text.substr(0, text.size() - 1))) << text;
    EXPECT_FALSE(set.Contains(text + " ")) << text;
  }
  EXPECT_TRUE(set.Contains(""));
  EXPECT_TRUE(set.Contains(std::string("a\0b", 3)));
  EXPECT_FALSE(set.Contains("a"));
  EXPECT_FALSE(set.Contains("Blueprint'/Game/Mods/Dino_1000'"));
  EXPECT_FALSE(set.Contains("blueprint'/Game/Mods/Dino_1'"));
  set.Clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.Contains(inserted.front()));
  EXPECT_FALSE(set.Contains(""));
}

}  // namespace
}  // namespace tw_test
