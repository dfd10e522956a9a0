// The repeat guard on its own: which lines of a stream of repeated messages are written.
#include "src/core/repeat_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tw_test {
namespace {

using tarnwick::RepeatGuard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int64_t kT = 1'800'000'000;

// A message is written the first time, held back for the rest of its minute, and written again
// with the count once the minute is over; other messages keep their own minutes.
TEST(RepeatGuardTest, WritesOncePerMinuteWithTheCountHeldBack) {
  RepeatGuard guard;
  EXPECT_EQ(guard.Admit("a", kT), "a");
  for (int i = 0; i < 999; ++i) EXPECT_EQ(guard.Admit("a", kT + 59), std::nullopt);
  EXPECT_EQ(guard.Admit("b", kT + 30), "b");
  EXPECT_EQ(guard.Admit("a", kT + 60), "a (repeated 999 times since last logged)");
  EXPECT_EQ(guard.Admit("b", kT + 60), std::nullopt);
  EXPECT_EQ(guard.Admit("a", kT + 200), "a") << "nothing held back since the last line";
  EXPECT_EQ(guard.Admit("b", kT + 90), "b (repeated 1 times since last logged)");
}

// A clock set back does not hold a message back until it catches up.
TEST(RepeatGuardTest, ClockSetBackStartsANewWindow) {
  RepeatGuard guard;
  EXPECT_EQ(guard.Admit("a", kT), "a");
  EXPECT_EQ(guard.Admit("a", kT + 10), std::nullopt);
  EXPECT_EQ(guard.Admit("a", kT - 3600), "a (repeated 1 times since last logged)");
}

// What is still held back comes out at the end, once per message, and only once.
TEST(RepeatGuardTest, TakeHeldBackGivesEveryPendingCountOnce) {
  RepeatGuard guard;
  guard.Admit("b", kT);
  guard.Admit("b", kT + 1);
  guard.Admit("a", kT);
  guard.Admit("a", kT + 1);
  guard.Admit("a", kT + 2);
  guard.Admit("quiet", kT);
  EXPECT_THAT(guard.TakeHeldBack(), ElementsAre("a (repeated 2 times since last logged)",
                                                "b (repeated 1 times since last logged)"));
  EXPECT_THAT(guard.TakeHeldBack(), IsEmpty());
  EXPECT_EQ(guard.Admit("a", kT + 3), "a") << "forgotten after the last report";
}

// Memory stays bounded when every message differs: past the limit, quiet messages are forgotten,
// and a new message that finds no room is written rather than lost.
TEST(RepeatGuardTest, DistinctMessagesBeyondTheLimitAreWrittenNotLost) {
  RepeatGuard guard;
  for (std::size_t i = 0; i < RepeatGuard::kMaxTracked; ++i) {
    const std::string message = "m" + std::to_string(i);
    EXPECT_EQ(guard.Admit(message, kT), message);
    EXPECT_EQ(guard.Admit(message, kT), std::nullopt);  // each has a count held back
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guard.Admit("extra", kT + 1), "extra");
  EXPECT_EQ(guard.TakeHeldBack().size(), RepeatGuard::kMaxTracked) << "no count was dropped";

  for (std::size_t i = 0; i < RepeatGuard::kMaxTracked; ++i) guard.Admit(std::to_string(i), kT);
  EXPECT_EQ(guard.Admit("new", kT + RepeatGuard::kWindowSeconds), "new");
  EXPECT_EQ(guard.Admit("new", kT + RepeatGuard::kWindowSeconds), std::nullopt)
      << "room was made by forgetting messages quiet for a window";
}

}  // namespace
}  // namespace tw_test
