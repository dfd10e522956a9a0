// UTF-16 to UTF-8: the platform's conversion (WideCharToMultiByte on Windows) and our own must
// give the same bytes for every input, well-formed or not: an unpaired surrogate becomes U+FFFD.
#include "src/host/utf16.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tw_test {
namespace {

using tarnwick::platform::Utf16ToUtf8;
using tarnwick::platform::Utf16ToUtf8Portable;

struct Utf16Case {
  const char* label;
  std::u16string units;
  std::vector<unsigned char> bytes;
};
void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.label; }

std::string Bytes(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Hex dump, so that a failure shows which byte differs.
std::string Hex(const std::string& text) {
  std::string out;
  char byte[4];
  for (unsigned char c : text) {
    std::snprintf(byte, sizeof byte, "%02X ", c);
    out += byte;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::vector<unsigned char> AsciiBytes(std::string_view text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// `before` ASCII units, then `units` (whose UTF-8 is `bytes`), then `after` ASCII units: where a
// unit falls among the blocks of eight ASCII units that the conversion copies in one step.
Utf16Case Among(const char* label, std::size_t before, std::u16string units,
                std::vector<unsigned char> bytes, std::size_t after) {
  Utf16Case c{label, {}, {}};
  for (std::size_t i = 0; i < before; ++i) {
    c.units += static_cast<char16_t>(u'a' + i % 26);
    c.bytes.push_back(static_cast<unsigned char>('a' + i % 26));
  }
  c.units += units;
  c.bytes.insert(c.bytes.end(), bytes.begin(), bytes.end());
  for (std::size_t i = 0; i < after; ++i) {
    c.units += static_cast<char16_t>(u'A' + i % 26);
    c.bytes.push_back(static_cast<unsigned char>('A' + i % 26));
  }
  return c;
}

const Utf16Case kCases[] = {
    {"Empty", u"", {}},
    {"Ascii", u"Dodo_C", {'D', 'o', 'd', 'o', '_', 'C'}},
    {"LastOneByte", {char16_t{0x7F}}, {0x7F}},
    {"FirstTwoByte", {char16_t{0x80}}, {0xC2, 0x80}},
    {"LastTwoByte", {char16_t{0x7FF}}, {0xDF, 0xBF}},
    {"FirstThreeByte", {char16_t{0x800}}, {0xE0, 0xA0, 0x80}},
    {"NonAsciiBmp", u"\u00E9\u20AC", {0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
    {"EmbeddedNul",
     {char16_t{0xE9}, char16_t{0x20AC}, char16_t{0}, u'Z'},
     {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00, 'Z'}},
    {"LastBmp", {char16_t{0xFFFF}}, {0xEF, 0xBF, 0xBF}},
    {"ReplacementCharacterItself", {char16_t{0xFFFD}}, {0xEF, 0xBF, 0xBD}},
    {"AstralPair",
     {u'A', char16_t{0xD83D}, char16_t{0xDE00}, u'B'},
     {'A', 0xF0, 0x9F, 0x98, 0x80, 'B'}},
    {"FirstAstral", {char16_t{0xD800}, char16_t{0xDC00}}, {0xF0, 0x90, 0x80, 0x80}},
    {"LastAstral", {char16_t{0xDBFF}, char16_t{0xDFFF}}, {0xF4, 0x8F, 0xBF, 0xBF}},
    {"TwoAstralPairs",
     {char16_t{0xD83D}, char16_t{0xDE00}, char16_t{0xD83E}, char16_t{0xDD95}},
     {0xF0, 0x9F, 0x98, 0x80, 0xF0, 0x9F, 0xA6, 0x95}},
    {"LoneHigh", {u'A', char16_t{0xD800}, u'B'}, {'A', 0xEF, 0xBF, 0xBD, 'B'}},
    {"LoneHighAtEnd", {u'A', char16_t{0xDBFF}}, {'A', 0xEF, 0xBF, 0xBD}},
    {"LoneLow", {u'A', char16_t{0xDC00}, u'B'}, {'A', 0xEF, 0xBF, 0xBD, 'B'}},
    {"LoneLowAtStart", {char16_t{0xDFFF}, u'A'}, {0xEF, 0xBF, 0xBD, 'A'}},
    {"ReversedPair",
     {u'A', char16_t{0xDC00}, char16_t{0xD800}, u'B'},
     {'A', 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'B'}},
    {"HighBeforeAPair",
     {char16_t{0xD800}, char16_t{0xD83D}, char16_t{0xDE00}},
     {0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80}},
    {"TwoHighs", {char16_t{0xD800}, char16_t{0xD800}}, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},
    // ASCII runs are copied across as they are: the edges of such a run.
    {"NonAsciiFirst", u"\u00E9a", {0xC3, 0xA9, 'a'}},
    {"AsciiAfterNonAscii", u"\u00FCber/D", {0xC3, 0xBC, 'b', 'e', 'r', '/', 'D'}},
    {"ThreeByteBetweenAscii", u"a\u4E2Db", {'a', 0xE4, 0xB8, 0xAD, 'b'}},
    // Blocks of eight: whole ones, a part one after them, and each kind of unit that is not
    // ASCII at the start, inside and at the end of a block.
    Among("SixteenAscii", 16, u"", {}, 0),
    Among("TwentyOneAscii", 21, u"", {}, 0),
    {"BlueprintPath",
     u"Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'",
     AsciiBytes("Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'")},
    Among("TwoByteLastOfFirstBlock", 7, u"\u00E9", {0xC3, 0xA9}, 8),
    Among("TwoByteFirstOfSecondBlock", 8, u"\u00E9", {0xC3, 0xA9}, 7),
    Among("TwoByteLastOfTwoBlocks", 15, u"\u00E9", {0xC3, 0xA9}, 0),
    Among("LowByteZeroInBlock", 3, u"\u0100", {0xC4, 0x80}, 12),
    Among("AllHighBitsInBlock", 3, u"\uFF80", {0xEF, 0xBE, 0x80}, 12),
    Among("DeleteInBlock", 4, {char16_t{0x7F}}, {0x7F}, 11),
    Among("PairInBlock", 5, {char16_t{0xD83D}, char16_t{0xDE00}}, {0xF0, 0x9F, 0x98, 0x80}, 9),
    Among("LoneHighInBlock", 9, {char16_t{0xD800}}, {0xEF, 0xBF, 0xBD}, 6),
    Among("LoneLowAfterBlocks", 16, {char16_t{0xDC00}}, {0xEF, 0xBF, 0xBD}, 3),
};

class Utf16Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Test, OurConverterGivesTheBytes) {
  const Utf16Case& c = GetParam();
  EXPECT_EQ(Hex(Utf16ToUtf8Portable(c.units)), Hex(Bytes(c.bytes)));
}

// On Windows this is the system's converter; both must agree with the table.
TEST_P(Utf16Test, PlatformConverterGivesTheSameBytes) {
  const Utf16Case& c = GetParam();
  const std::string platform = Utf16ToUtf8(c.units);
  EXPECT_EQ(Hex(platform), Hex(Bytes(c.bytes)));
  EXPECT_EQ(platform, Utf16ToUtf8Portable(c.units));
}

// Into a buffer (the cull check's conversion, without allocating): the same bytes when they fit
// exactly, and a refusal, not a cut, when the buffer is one byte short.
TEST_P(Utf16Test, ConversionIntoABufferGivesTheSameBytesOrRefuses) {
  const Utf16Case& c = GetParam();
  const std::string expected = Bytes(c.bytes);
  using Into = bool (*)(std::u16string_view, char*, std::size_t, std::size_t*);
  for (Into into :
       {&tarnwick::platform::Utf16ToUtf8Into, &tarnwick::platform::Utf16ToUtf8PortableInto}) {
    std::string buffer(expected.size(), '\xAA');
    std::size_t size = 12345;
    ASSERT_TRUE(into(c.units, buffer.data(), buffer.size(), &size));
    EXPECT_EQ(Hex(buffer.substr(0, size)), Hex(expected));
    EXPECT_EQ(size, expected.size());
    if (!expected.empty()) {
      EXPECT_FALSE(into(c.units, buffer.data(), expected.size() - 1, &size));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16Test, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Utf16Case>& info) {
                           return std::string(info.param.label);
                         });

// A view into the middle of a longer text converts only the units it covers.
TEST(Utf16ViewTest, ConvertsOnlyTheViewedUnits) {
  const std::u16string text = {u'x', char16_t{0xD83D}, char16_t{0xDE00}, u'y'};
  const std::u16string_view middle(text.data() + 1, 1);  // the high half alone
  EXPECT_EQ(Hex(Utf16ToUtf8(middle)), "EF BF BD");
  EXPECT_EQ(Hex(Utf16ToUtf8Portable(middle)), "EF BF BD");
}

}  // namespace
}  // namespace tw_test
