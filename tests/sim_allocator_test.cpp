// The simulated game allocator's account: every test of the plugin relies on it to catch a
// double free, a free of memory the game never handed out, and a leak.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/game/allocator.h"

namespace tw_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

int foreign_memory = 0;  // memory the game never handed out

struct AllocatorMisuseCase {
  const char* name;
  std::function<void(sim::GameAllocator&)> misuse;
  const char* recorded;  // what the account says about it
};
void PrintTo(const AllocatorMisuseCase& c, std::ostream* os) { *os << c.name; }

const AllocatorMisuseCase kAllocatorMisuse[] = {
    {"DoubleFree",
     [](sim::GameAllocator& a) {
       void* block = a.Malloc(16, 0);
       a.Free(block);
       a.Free(block);
     },
     "FMemory.Free of a block that is not live"},
    {"FreeOfForeignPointer", [](sim::GameAllocator& a) { a.Free(&foreign_memory); },
     "FMemory.Free of a block that is not live"},
    {"ReallocOfForeignPointer",
     [](sim::GameAllocator& a) { EXPECT_EQ(a.Realloc(&foreign_memory, 8), nullptr); },
     "FMemory.Realloc of a block the game did not hand out"},
};

class AllocatorMisuseTest : public ::testing::TestWithParam<AllocatorMisuseCase> {};

// The misuse is recorded once, touches no memory, and leaves the rest of the account as it was.
TEST_P(AllocatorMisuseTest, RecordedWithoutHarmToTheAccount) {
  sim::GameAllocator allocator;
  void* kept = allocator.Malloc(24, 0);
  GetParam().misuse(allocator);
  EXPECT_THAT(allocator.Misuse(), ElementsAre(HasSubstr(GetParam().recorded)));
  EXPECT_EQ(allocator.LiveBlocks(), 1u);
  EXPECT_EQ(allocator.LiveBytes(), 24u);
  allocator.Free(kept);
  EXPECT_EQ(allocator.LiveBlocks(), 0u);
  EXPECT_EQ(allocator.Misuse().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Each, AllocatorMisuseTest, ::testing::ValuesIn(kAllocatorMisuse),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks not given back stay in the account, by count and by size; a grown block is counted
// once at its new size; freeing null is allowed and is no misuse.
TEST(AllocatorAccountTest, CountsLeaksAndFollowsRealloc) {
  sim::GameAllocator allocator;
  void* a = allocator.Malloc(10, 0);
  void* b = allocator.Malloc(20, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(allocator.LiveBlocks(), 2u);
  EXPECT_EQ(allocator.LiveBytes(), 30u);
  a = allocator.Realloc(a, 100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(allocator.LiveBlocks(), 2u);
  EXPECT_EQ(allocator.LiveBytes(), 120u);
  allocator.Free(b);
  allocator.Free(nullptr);
  EXPECT_EQ(allocator.LiveBlocks(), 1u) << "the block not freed is a leak in the account";
  EXPECT_EQ(allocator.LiveBytes(), 100u);
  EXPECT_THAT(allocator.Misuse(), IsEmpty());
  allocator.Free(a);
  EXPECT_EQ(allocator.LiveBlocks(), 0u);
  EXPECT_EQ(allocator.LiveBytes(), 0u);
}

}  // namespace
}  // namespace tw_test
