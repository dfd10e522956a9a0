// Text from any input as tarnwick-sim shows it: controls and bidirectional overrides escaped as
// <U+XXXX>, bytes that are not UTF-8 as U+FFFD, the rest untouched, however the text is cut.
#include "sim/text/shown_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using sim::text::ShownOutput;
using sim::text::ShownText;
using sim::text::ShownTextFilter;

const std::string kFffd = "\xEF\xBF\xBD";

struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class ShownTextTest : public ::testing::TestWithParam<ShownCase> {};

// The whole text, and the same text fed one byte at a time, give the expected form.
TEST_P(ShownTextTest, ShownFormWholeAndByteByByte) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(ShownText(c.text), c.shown);
  ShownTextFilter filter;
  std::string out;
  for (const char byte : c.text) filter.Feed(std::string_view(&byte, 1), out);
  filter.Finish(out);
  EXPECT_EQ(out, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    ::testing::Values(
        ShownCase{"PlainAndUtf8Kept", "Dodo \xC3\xA9\xE2\x82\xAC\xF0\x9F\xA6\x96 a\tb\nc",
                  "Dodo \xC3\xA9\xE2\x82\xAC\xF0\x9F\xA6\x96 a\tb\nc"},
        // OSC 52: a clipboard write, ended by BEL.
        ShownCase{"ClipboardWrite", "key\x1b]52;c;aGk=\x07!", "key<U+001B>]52;c;aGk=<U+0007>!"},
        ShownCase{"LoneCarriageReturn", "ok\rFAKE", "ok<U+000D>FAKE"},
        ShownCase{"CrLfLineEndKept", "a\r\nb\r", "a\r\nb<U+000D>"},
        ShownCase{"DeleteAndNul", std::string("a\x7f\0b", 4), "a<U+007F><U+0000>b"},
        ShownCase{"C1Csi",
                  "\xC2\x9B"
                  "31m",
                  "<U+009B>31m"},
        ShownCase{"BidiOverrideAndIsolates",
                  "abc\xE2\x80\xAE"
                  "def\xE2\x81\xA6x\xE2\x81\xA9",
                  "abc<U+202E>def<U+2066>x<U+2069>"},
        ShownCase{"NotBidiNeighboursKept", "\xE2\x80\xA9\xE2\x80\xAF", "\xE2\x80\xA9\xE2\x80\xAF"},
        // What hides in a copied path: each shown, the neighbours of the zero-width range kept.
        ShownCase{"NoBreakSpace", "BP'\xC2\xA0", "BP'<U+00A0>"},
        ShownCase{"ZeroWidthSpaceAndJoiners",
                  "Re\xE2\x80\x8Bx\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0!",
                  "Re<U+200B>x<U+200C><U+200D><U+2060>!"},
        ShownCase{"ByteOrderMarkInside",
                  "a\xEF\xBB\xBF"
                  "b",
                  "a<U+FEFF>b"},
        ShownCase{"MarksShownTheirNeighboursKept",
                  "\xE2\x80\x8A\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\x90\xE2\x81\xA1\xC2\xA1",
                  "\xE2\x80\x8A<U+200E><U+200F>\xE2\x80\x90\xE2\x81\xA1\xC2\xA1"},
        // Each maximal ill-formed part is one U+FFFD; the byte that broke a sequence starts anew.
        ShownCase{"BrokenSequence", "\xC3(", kFffd + "("},
        ShownCase{"StrayContinuation",
                  "a\x80"
                  "b",
                  "a" + kFffd + "b"},
        ShownCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
        ShownCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        ShownCase{"PastU10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        ShownCase{"CutAtTheEnd", "ab\xE2\x82", "ab" + kFffd},
        ShownCase{"Latin1", "caf\xE9!", "caf" + kFffd + "!"}),
    [](const auto& info) { return std::string(info.param.name); });

// ValidUtf8 replaces what is not UTF-8 as ShownText does, and leaves every control as it is.
TEST(ShownText, ValidUtf8ReplacesOnlyWhatIsNotUtf8) {
  EXPECT_EQ(sim::text::ValidUtf8("caf\xE9\x1b[1m\r\xE2\x80\xAE\xED\xA0\x80"),
            "caf" + kFffd + "\x1b[1m\r\xE2\x80\xAE" + kFffd + kFffd + kFffd);
}

// A stream under ShownOutput shows its text escaped, holds a cut sequence until the rest comes,
// and gets its own buffer back afterwards.
TEST(ShownOutput, FiltersAStreamAndPutsItsBufferBack) {
  std::ostringstream stream;
  std::streambuf* const own = stream.rdbuf();
  {
    const ShownOutput shown(stream);
    stream << "name \x1b[2J"
           << "\xE2\x80" << std::flush << "\xAE!";
    stream.put('\a');
  }
  EXPECT_EQ(stream.rdbuf(), own);
  EXPECT_EQ(stream.str(), "name <U+001B>[2J<U+202E>!<U+0007>");
}

}  // namespace
