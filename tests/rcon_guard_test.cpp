// The RCON server's bookkeeping on its own, on a clock the tests move: the failed-login throttle
// and the log digest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/server/log_digest.h"
#include "sim/server/login_throttle.h"

namespace sim::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr std::uint32_t kLoopback = 0x7F000001;

// The table of addresses stays within its bound however many addresses fail; to make room it
// forgets the address whose last failure is oldest, but keeps a ban in force.
TEST(LoginThrottleTest, TableStaysWithinItsBound) {
  LoginThrottle::Limits limits;
  limits.max_failures = 2;
  limits.max_addresses = 3;
  LoginThrottle throttle(limits);
  TimePoint now{};
  EXPECT_FALSE(throttle.Fail(kLoopback, now));
  EXPECT_TRUE(throttle.Fail(kLoopback, now));
  for (std::uint32_t i = 1; i <= 100; ++i) {
    now += milliseconds(10);
    throttle.Fail(kLoopback + i, now);
    EXPECT_LE(throttle.tracked(), 3u);
  }
  EXPECT_TRUE(throttle.Banned(kLoopback, now));
  EXPECT_FALSE(throttle.Banned(kLoopback + 100, now));
  throttle.Prune(now + limits.window + limits.ban);
  EXPECT_EQ(throttle.tracked(), 0u);
}

// A ban lasts exactly its penalty, and the count starts again after it.
TEST(LoginThrottleTest, BanLastsThePenaltyThenCountingStartsAgain) {
  LoginThrottle::Limits limits;
  LoginThrottle throttle(limits);
  const TimePoint start{};
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(throttle.Fail(kLoopback, start));
  EXPECT_TRUE(throttle.Fail(kLoopback, start));
  EXPECT_TRUE(throttle.Banned(kLoopback, start + limits.ban - milliseconds(1)));
  EXPECT_FALSE(throttle.Banned(kLoopback + 1, start));
  const TimePoint after = start + limits.ban;
  EXPECT_FALSE(throttle.Banned(kLoopback, after));
  EXPECT_FALSE(throttle.Fail(kLoopback, after));
}

TEST(LoginThrottleTest, RefusesLimitsThatCannotWork) {
  LoginThrottle::Limits no_failures;
  no_failures.max_failures = 0;
  EXPECT_THROW(LoginThrottle{no_failures}, std::invalid_argument);
  LoginThrottle::Limits no_ban;
  no_ban.ban = seconds(0);
  EXPECT_THROW(LoginThrottle{no_ban}, std::invalid_argument);
}

class LogDigestTest : public testing::Test {
 protected:
  LogDigest digest_{"RCON", seconds(10),
                    [this](std::string_view line) { lines_.emplace_back(line); }};
  std::vector<std::string> lines_;
  TimePoint now_{};
};

// The first failure of a kind shows at once in full; a flood of the same kind and of routine
// events adds one summary line per period with every count, not a line per event.
TEST_F(LogDigestTest, FloodBecomesOneSummaryLinePerPeriod) {
  for (int period = 0; period < 3; ++period) {
    for (int i = 0; i < 500; ++i) {
      digest_.Note("connections", now_);
      digest_.Note("failed logins", now_, "connection " + std::to_string(i) + " refused");
      digest_.Note("closed", now_);
      now_ += milliseconds(10);
    }
    now_ += seconds(5);
    digest_.Flush(now_);
  }
  ASSERT_EQ(lines_.size(), 6u);
  EXPECT_EQ(lines_[0], "connection 0 refused");
  EXPECT_EQ(lines_[1], "RCON, last 10 s: connections 500, failed logins 500, closed 500");
  EXPECT_EQ(lines_[2], "connection 0 refused");
}

// A lone failure is written once, with no summary; routine events alone show only in the summary
// when their period is over.
TEST_F(LogDigestTest, LoneFailureNeedsNoSummary) {
  digest_.Note("bans", now_, "banned 127.0.0.1");
  digest_.Flush(now_ + seconds(11));
  EXPECT_EQ(lines_, std::vector<std::string>{"banned 127.0.0.1"});
  digest_.Note("connections", now_ + seconds(20));
  digest_.Flush(now_ + seconds(29));
  EXPECT_EQ(lines_.size(), 1u);
  digest_.Flush(now_ + seconds(30));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "RCON, last 10 s: connections 1");
}

// At shutdown the running period's counts are written, not lost.
TEST_F(LogDigestTest, FinishWritesTheRunningPeriod) {
  digest_.Note("connections", now_);
  digest_.Note("closed", now_ + seconds(1));
  digest_.Finish();
  EXPECT_EQ(lines_, std::vector<std::string>{"RCON, last 10 s: connections 1, closed 1"});
  digest_.Finish();
  EXPECT_EQ(lines_.size(), 1u);
}

}  // namespace
}  // namespace sim::server
