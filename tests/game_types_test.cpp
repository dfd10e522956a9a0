// The game's types as the plugin builds them: FString on the game allocator, the bit-field rule.
#include "src/host/game_types.h"

#include <gtest/gtest.h>

#include "src/host/fstring.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

class FStringTest : public SimTest {};

// Widening: one code unit per byte, bytes above 127 become '?', the count includes the NUL; the
// empty text has no buffer; every buffer comes from and goes back to the game allocator.
TEST_F(FStringTest, WidensNarrowTextOnTheGameAllocator) {
  {
    const FString text("tw.reload");
    EXPECT_EQ(text.Num(), 10);
    EXPECT_EQ(text.Len(), 9);
    EXPECT_EQ(text.View(), u"tw.reload");
    EXPECT_EQ(text.Data()[9], u'\0');
    const FString high("a\xC3\xA9z");
    EXPECT_EQ(high.View(), u"a??z");
    const FString empty("");
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Num(), 0);
    EXPECT_EQ(empty.Len(), 0);
    EXPECT_EQ(game().allocator().LiveBlocks(), 2u);
  }
  EXPECT_EQ(game().allocator().LiveBlocks(), 0u);
}

// Copies allocate, moves do not, and each buffer is freed exactly once (the fixture checks the
// account and that no block was freed twice).
TEST_F(FStringTest, CopiesAndMovesKeepTheAccountBalanced) {
  FString a("abc");
  FString b = a;
  EXPECT_NE(a.Data(), b.Data());
  FString c = std::move(a);
  EXPECT_EQ(a.Data(), nullptr);
  b = c;
  c = std::move(b);
  c.Assign(u"longer text");
  EXPECT_EQ(c.View(), u"longer text");
  EXPECT_EQ(game().allocator().LiveBlocks(), 1u);
}

// Pieces joined in one block of the game allocator, with the NUL counted; empty pieces add
// nothing, and only empty pieces give the empty string, without a buffer.
TEST_F(FStringTest, JoinsPiecesInOneAllocation) {
  {
    const FString joined = FString::Joined({u"Blueprint'", u"", u"/Game/A/B.B", u"'"});
    EXPECT_EQ(joined.View(), u"Blueprint'/Game/A/B.B'");
    EXPECT_EQ(joined.Num(), 23);
    EXPECT_EQ(joined.Data()[22], u'\0');
    const FString nothing = FString::Joined({u"", std::u16string_view()});
    EXPECT_EQ(nothing.Data(), nullptr);
    EXPECT_EQ(nothing.Num(), 0);
    EXPECT_EQ(game().allocator().LiveBlocks(), 1u);
  }
  EXPECT_EQ(game().allocator().LiveBlocks(), 0u);
}

// An allocator that is out of memory makes construction throw instead of writing through null.
TEST_F(FStringTest, FailedAllocationThrows) {
  game().allocator().FailAfter(0);
  EXPECT_THROW(FString("x"), std::bad_alloc);
  game().allocator().FailAfter(-1);
}

struct BitCase {
  std::uint32_t word;
  std::uint32_t position;
  std::uint64_t bits;
  std::uint32_t expected;
};

class BitFieldTest : public ::testing::TestWithParam<BitCase> {};

// The 32-bit word shifted right by the position modulo 32, masked by all ones over 64 bits
// shifted right by (64 - bits) modulo 64.
TEST_P(BitFieldTest, ReadsByTheGamesRule) {
  const BitCase& c = GetParam();
  std::uint32_t word = c.word;
  const BitField field{reinterpret_cast<std::uintptr_t>(&word), c.position, c.bits};
  EXPECT_EQ(field.Read(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitFieldTest,
                         ::testing::Values(BitCase{0b100000, 5, 1, 1}, BitCase{0b011111, 5, 1, 0},
                                           BitCase{0xFFFFFFFF, 31, 1, 1},
                                           BitCase{0b1000, 35, 1, 1},  // position mod 32
                                           BitCase{0b110000, 4, 2, 3},
                                           BitCase{0xABCD1234, 0, 0, 0xABCD1234},  // 0 bits: all
                                           BitCase{0xABCD1234, 16, 64, 0xABCD},
                                           BitCase{0x80000000, 0, 1, 0}));

}  // namespace
}  // namespace tw_test
