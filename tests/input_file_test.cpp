// tarnwick-sim's reader of hostile input: the document it builds is the JSON library's, the
// nesting limit counts objects and arrays (never brackets inside strings) and names the place of
// the first one too deep, and the size limit holds to the byte.
#include "sim/text/input_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sim::text::FindNestingFault;
using sim::text::InputError;
using sim::text::JsonTextError;
using sim::text::ParseJsonText;
using sim::text::ReadInputFile;

// The bounded parse builds what json::parse builds: order, duplicates (the later one wins),
// escapes, numbers of each kind, a byte-order mark.
TEST(InputFile, BuildsTheDocumentTheLibraryBuilds) {
  for (const std::string& text : {
           std::string(R"({"b": [1, -2, 3.5, 1e300, 18446744073709551615], "a": {"x": null}})"),
           std::string(R"({"k": 1, "k": [true, false], "s": "tab\t\u00e9\ud83d\ude00"})"),
           std::string("\xEF\xBB\xBF [[], {}, [[\"\"]]] "),
           std::string("\"just a string\""),
       }) {
    EXPECT_EQ(ParseJsonText(text), json::parse(text)) << text;
  }
}

struct NestingCase {
  const char* name;
  std::string text;
  std::size_t limit;
  std::string fault;  // empty: none
};

void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.name; }

class NestingTest : public ::testing::TestWithParam<NestingCase> {};

// The limit counts containers, not brackets in strings or escaped quotes, and names the line and
// column of the first container past it; a syntax fault before that is not a nesting fault.
TEST_P(NestingTest, FaultAndPlace) {
  const NestingCase& c = GetParam();
  const auto fault = FindNestingFault(c.text, c.limit);
  EXPECT_EQ(fault.value_or(""), c.fault);
  if (c.fault.empty()) return;
  try {
    ParseJsonText(c.text, c.limit);
    ADD_FAILURE() << "parsed text nested deeper than " << c.limit;
  } catch (const JsonTextError& error) {
    EXPECT_TRUE(error.too_deep);
    EXPECT_EQ(error.what(), c.fault);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NestingTest,
    ::testing::Values(NestingCase{"AtTheLimit", R"({"a": [{"b": []}]})", 4, ""},
                      NestingCase{"OnePast", R"({"a": [{"b": [[]]}]})", 4,
                                  "nested deeper than 4 levels (line 1, column 15)"},
                      NestingCase{"BracketsInStrings", "{\"[[[\": \"\\\"{{{\",\n \"x\": [[]]}", 2,
                                  "nested deeper than 2 levels (line 2, column 8)"},
                      NestingCase{"SyntaxFaultFirst", R"({"a" [[[[[[]]]]]]})", 2, ""},
                      NestingCase{"TextAfterTheValue", "[] [[[[[[[[]]]]]]]]", 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class ScratchFile {
 public:
  explicit ScratchFile(std::size_t bytes) {
    std::random_device entropy;
    path_ = fs::temp_directory_path() / ("tarnwick-input-" + std::to_string(entropy()));
    std::ofstream(path_, std::ios::binary) << std::string(bytes, 'x');
  }
  ~ScratchFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file of exactly the limit is read whole; one byte more is refused, naming both sizes.
TEST(InputFile, SizeLimitHoldsToTheByte) {
  const ScratchFile at_limit(10);
  EXPECT_EQ(ReadInputFile(at_limit.path(), "scenario", 10), std::string(10, 'x'));
  const ScratchFile over(11);
  try {
    ReadInputFile(over.path(), "scenario", 10);
    ADD_FAILURE() << "read a file over the limit";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read the scenario " + over.path().string() +
                                             ": it is 11 bytes, more than the 10 bytes "
                                             "tarnwick-sim reads from a scenario");
  }
}

}  // namespace
