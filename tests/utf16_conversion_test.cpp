// UTF-16 to UTF-8 as the plugin compares blueprint paths with IgnoreDinos: ASCII text copied
// across, everything else by the standard conversion, unpaired surrogates as U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "src/host/utf16.h"

namespace {

// One case: a label, the UTF-16 input and the exact UTF-8 bytes expected.
struct Utf16Case {
  const char* label;
  std::u16string text;
  std::string utf8;
};

class Utf16ConversionTest : public ::testing::TestWithParam<Utf16Case> {};

// Only the portable converter is checked here, against bytes written out by hand.
TEST_P(Utf16ConversionTest, GivesTheStandardBytes) {
  EXPECT_EQ(Tarnwick::Platform::Utf16ToUtf8Portable(GetParam().text), GetParam().utf8);
}

// Each label becomes a generated test name, so labels must be unique identifiers. In
// SurrogatePair, U+1F996 is the pair D83E DD96, which the converter joins back into one code point
// and writes as the four bytes F0 9F A6 96. In the unpaired cases, the lone half becomes EF BF BD
// (U+FFFD) and the ASCII around it is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ConversionTest,
    ::testing::Values(
        Utf16Case{"Empty", u"", ""},
        Utf16Case{"Ascii", u"Blueprint'/Game/Dodo.Dodo'", "Blueprint'/Game/Dodo.Dodo'"},
        Utf16Case{"AsciiEdge", std::u16string{u'\x7f', u'\x01'}, "\x7f\x01"},
        Utf16Case{"NonAsciiFirst", u"\u00e9a",
                  "\xc3\xa9"
                  "a"},
        Utf16Case{"TwoByteAfterAscii", u"Caf\u00e9", "Caf\xc3\xa9"},
        Utf16Case{"ThreeByte", u"a\u4e2db",
                  "a\xe4\xb8\xad"
                  "b"},
        Utf16Case{"SurrogatePair", u"x\U0001F996y", "x\xf0\x9f\xa6\x96y"},
        Utf16Case{"UnpairedHighAtEnd", std::u16string{u'a', u'\xd83e'}, "a\xef\xbf\xbd"},
        Utf16Case{"UnpairedLowInside", std::u16string{u'a', u'\xdd96', u'b'},
                  "a\xef\xbf\xbd"
                  "b"},
        Utf16Case{"AsciiAfterNonAscii", u"\u00fcber/Dodo",
                  "\xc3\xbc"
                  "ber/Dodo"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
