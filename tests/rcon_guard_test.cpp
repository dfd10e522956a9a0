// The RCON server's bookkeeping on its own, on a clock the tests move: the failed-login throttle
// and the log digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/rcon/log_digest.h"
#include "sim/rcon/login_throttle.h"

namespace sim::rcon {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using TimePoint = std::chrono::steady_clock::time_point;

LoginSource::Bytes Ipv6(std::initializer_list<std::uint8_t> bytes) {
  LoginSource::Bytes out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

const LoginSource kLoopback = LoginSource::Ipv4(0x7F000001);

struct SourceCase {
  const char* name;
  LoginSource source;
  const char* text;  // "loopback" for every loopback address
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class LoginSourceTest : public testing::TestWithParam<SourceCase> {};

// Every loopback address, in each spelling, is the one loopback source; an IPv4 address and its
// IPv4-mapped IPv6 form are one source; the addresses next to loopback are sources of their own.
TEST_P(LoginSourceTest, LoopbackIsOneSource) {
  const SourceCase& c = GetParam();
  const bool loopback = std::string(c.text) == "loopback";
  EXPECT_EQ(c.source.loopback(), loopback);
  EXPECT_EQ(c.source == kLoopback, loopback);
  EXPECT_EQ(c.source.ToString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LoginSourceTest,
    testing::Values(
        SourceCase{"Ipv4Loopback", LoginSource::Ipv4(0x7F000001), "loopback"},
        SourceCase{"OtherIpv4Loopback", LoginSource::Ipv4(0x7F0A0B0C), "loopback"},
        SourceCase{"LastIpv4Loopback", LoginSource::Ipv4(0x7FFFFFFE), "loopback"},
        SourceCase{"Ipv6Loopback",
                   LoginSource::Ipv6(Ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})),
                   "loopback"},
        SourceCase{
            "MappedLoopback",
            LoginSource::Ipv6(Ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 3, 2, 1})),
            "loopback"},
        SourceCase{"JustBelowLoopback", LoginSource::Ipv4(0x7EFFFFFF), "126.255.255.255"},
        SourceCase{"JustAboveLoopback", LoginSource::Ipv4(0x80000000), "128.0.0.0"},
        SourceCase{"Ipv6Two",
                   LoginSource::Ipv6(Ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2})),
                   "::2"},
        SourceCase{"CompatibleNotMapped",
                   LoginSource::Ipv6(Ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1})),
                   "::127.0.0.1"},
        SourceCase{"Remote", LoginSource::Ipv4(0xC0000207), "192.0.2.7"},
        SourceCase{
            "RemoteIpv6",
            LoginSource::Ipv6(Ipv6({0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})),
            "2001:db8::1"}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

// The two spellings of one IPv4 address are one source; the next address is another.
TEST(LoginSourceTest, MappedIpv4IsTheSameSource) {
  const LoginSource mapped =
      LoginSource::Ipv6(Ipv6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2, 7}));
  EXPECT_EQ(mapped, LoginSource::Ipv4(0xC0000207));
  EXPECT_EQ(LoginSource::Hash{}(mapped), LoginSource::Hash{}(LoginSource::Ipv4(0xC0000207)));
  EXPECT_FALSE(mapped == LoginSource::Ipv4(0xC0000208));
}

// Each failed login doubles the source's delay from the first one up to the cap, and says so
// once when it gets there; more failures keep it at the cap.
TEST(LoginThrottleTest, DelayDoublesUpToTheCap) {
  LoginThrottle throttle(LoginThrottle::Limits{});
  TimePoint now{};
  const std::vector<milliseconds> delays = {
      milliseconds(0),    milliseconds(250),  milliseconds(500),  milliseconds(1000),
      milliseconds(2000), milliseconds(4000), milliseconds(4000), milliseconds(4000)};
  for (std::size_t failures = 0; failures < delays.size(); ++failures) {
    EXPECT_EQ(throttle.Delay(kLoopback, now), delays[failures]) << failures << " failures";
    const bool reached_cap = throttle.Fail(kLoopback, now);
    EXPECT_EQ(reached_cap, failures == 4) << failures << " failures";
    now += seconds(1);
  }
}

// A cap that is no power-of-two multiple of the first delay is still where the delay stops.
TEST(LoginThrottleTest, CapCutsTheLastDoubling) {
  LoginThrottle::Limits limits;
  limits.delay_cap = milliseconds(700);
  LoginThrottle throttle(limits);
  const TimePoint now{};
  EXPECT_FALSE(throttle.Fail(kLoopback, now));
  EXPECT_FALSE(throttle.Fail(kLoopback, now));
  EXPECT_EQ(throttle.Delay(kLoopback, now), milliseconds(500));
  EXPECT_TRUE(throttle.Fail(kLoopback, now));
  EXPECT_EQ(throttle.Delay(kLoopback, now), milliseconds(700));
}

// Failures from one source slow only that source: another address keeps its own count, and
// every loopback address shares loopback's.
TEST(LoginThrottleTest, SourcesAreCountedApart) {
  LoginThrottle throttle(LoginThrottle::Limits{});
  const TimePoint now{};
  for (int i = 0; i < 5; ++i) throttle.Fail(LoginSource::Ipv4(0x7F000001 + i), now);
  EXPECT_EQ(throttle.Delay(LoginSource::Ipv4(0x7F0000FF), now), seconds(4));
  EXPECT_EQ(throttle.Delay(LoginSource::Ipv4(0xC0000207), now), milliseconds(0));
  throttle.Fail(LoginSource::Ipv4(0xC0000207), now);
  EXPECT_EQ(throttle.Delay(LoginSource::Ipv4(0xC0000207), now), milliseconds(250));
  EXPECT_EQ(throttle.Delay(LoginSource::Ipv4(0xC0000208), now), milliseconds(0));
  EXPECT_EQ(throttle.tracked(), 2u);
}

// A source is forgotten once it has failed no login for forget_after, not a moment before: its
// logins are answered at once again, and a new failure starts again from the first delay.
TEST(LoginThrottleTest, QuietSourceIsForgotten) {
  LoginThrottle throttle(LoginThrottle::Limits{});
  const TimePoint start{};
  for (int i = 0; i < 6; ++i) throttle.Fail(kLoopback, start);
  const auto quiet = throttle.limits().forget_after;
  EXPECT_EQ(throttle.Delay(kLoopback, start + quiet - milliseconds(1)), seconds(4));
  throttle.Prune(start + quiet - milliseconds(1));
  EXPECT_EQ(throttle.tracked(), 1u);
  EXPECT_EQ(throttle.Delay(kLoopback, start + quiet), milliseconds(0));
  EXPECT_FALSE(throttle.Fail(kLoopback, start + quiet));
  EXPECT_EQ(throttle.Delay(kLoopback, start + quiet), milliseconds(250));
  throttle.Prune(start + 2 * quiet);
  EXPECT_EQ(throttle.tracked(), 0u);
}

// The table stays within its bound however many sources fail; to make room it forgets the source
// whose last failure is oldest, so one that keeps failing stays slowed.
TEST(LoginThrottleTest, TableStaysWithinItsBound) {
  LoginThrottle::Limits limits;
  limits.max_sources = 3;
  LoginThrottle throttle(limits);
  TimePoint now{};
  for (int i = 0; i < 5; ++i) throttle.Fail(kLoopback, now);
  for (std::uint32_t i = 1; i <= 100; ++i) {
    now += milliseconds(10);
    throttle.Fail(LoginSource::Ipv4(0xC0000200 + i), now);
    throttle.Fail(kLoopback, now);
    EXPECT_LE(throttle.tracked(), 3u);
  }
  EXPECT_EQ(throttle.Delay(kLoopback, now), seconds(4));
  EXPECT_EQ(throttle.Delay(LoginSource::Ipv4(0xC0000264), now), milliseconds(250));
  EXPECT_EQ(throttle.Delay(LoginSource::Ipv4(0xC0000201), now), milliseconds(0));
}

TEST(LoginThrottleTest, RefusesLimitsThatCannotWork) {
  LoginThrottle::Limits no_delay;
  no_delay.first_delay = seconds(0);
  EXPECT_THROW(LoginThrottle{no_delay}, std::invalid_argument);
  LoginThrottle::Limits cap_below_first;
  cap_below_first.delay_cap = milliseconds(100);
  EXPECT_THROW(LoginThrottle{cap_below_first}, std::invalid_argument);
  LoginThrottle::Limits never_forgets;
  never_forgets.forget_after = seconds(0);
  EXPECT_THROW(LoginThrottle{never_forgets}, std::invalid_argument);
  LoginThrottle::Limits no_room;
  no_room.max_sources = 0;
  EXPECT_THROW(LoginThrottle{no_room}, std::invalid_argument);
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
  digest_.Note("slowed sources", now_, "slowed loopback");
  digest_.Flush(now_ + seconds(11));
  EXPECT_EQ(lines_, std::vector<std::string>{"slowed loopback"});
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
}  // namespace sim::rcon
