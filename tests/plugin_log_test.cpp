// The plugin's logger as CreatePluginLogger sets it up on the host's sinks: every line at info or
// above reaches each sink flushed at once (the host's log file holds it on disk before the call
// returns), lines below info are dropped, and the time stamp is local time.
#include "src/core/plugin_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/platform/calendar.h"
#include "src/core/contain.h"
#include "tests/support/sim_test.h"
#include "tests/support/time_zone.h"

namespace tw_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PluginLogTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    tarnwick::CreatePluginLogger();
    ASSERT_NE(PluginLog::Get().logger, nullptr);
  }
  void TearDown() override {
    PluginLog::Get().logger.reset();
    SimTest::TearDown();
  }
};

std::string LevelName(spdlog::level::level_enum level) {
  const auto name = spdlog::level::to_string_view(level);
  return std::string(name.data(), name.size());
}

struct LevelCase {
  spdlog::level::level_enum level;
  bool written;  // reaches the sinks, flushed
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << LevelName(c.level); }

class PluginLogLevelTest : public PluginLogTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(PluginLogLevelTest, EachLineAtInfoOrAboveIsFlushedAtOnce) {
  const std::string message = "line at " + LevelName(GetParam().level);
  for (int line = 1; line <= 2; ++line) {
    const std::size_t lines_before = host().recording().lines().size();
    const int flushes_before = host().recording().flushes();
    PluginLog::Get().logger->log(GetParam().level, message);
    const std::size_t written = GetParam().written ? 1 : 0;
    EXPECT_EQ(host().recording().lines().size(), lines_before + written) << "line " << line;
    EXPECT_EQ(host().recording().flushes(), flushes_before + static_cast<int>(written))
        << "line " << line;
  }
  if (GetParam().written) {
    EXPECT_THAT(LogFileOnDisk(),
                HasSubstr("[Tarnwick][" + LevelName(GetParam().level) + "] " + message));
  } else {
    EXPECT_THAT(LogFileOnDisk(), Not(HasSubstr(message)));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PluginLogLevelTest,
                         ::testing::Values(LevelCase{spdlog::level::trace, false},
                                           LevelCase{spdlog::level::debug, false},
                                           LevelCase{spdlog::level::info, true},
                                           LevelCase{spdlog::level::warn, true},
                                           LevelCase{spdlog::level::err, true},
                                           LevelCase{spdlog::level::critical, true}),
                         [](const auto& info) { return LevelName(info.param.level); });

// MM/DD/YY HH:MM of `when`, in local time or UTC.
std::string Stamp(std::time_t when, bool local) {
  const std::tm parts =
      local ? sim::platform::LocalCalendar(when) : sim::platform::UtcCalendar(when);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%y %H:%M", &parts);
  return text;
}

// Five and a half hours east of UTC, without summer time: every local stamp differs from the UTC
// one, in the hours and in the minutes.
TEST_F(PluginLogTest, StampIsLocalTimeNotUtc) {
  ScopedTimeZone zone("TWT-05:30");
  const std::time_t before = std::time(nullptr);
  ASSERT_NE(Stamp(before, true), Stamp(before, false)) << "the time zone did not take effect";

  PluginLog::Get().logger->critical("stamped");
  const std::time_t after = std::time(nullptr);

  const auto lines = host().recording().lines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string stamp = lines[0].substr(0, Stamp(before, true).size());
  EXPECT_EQ(lines[0].substr(stamp.size()), " [Tarnwick][critical] stamped");
  EXPECT_TRUE(stamp == Stamp(before, true) || stamp == Stamp(after, true))
      << stamp << " is not local time " << Stamp(before, true);
  EXPECT_NE(stamp, Stamp(before, false)) << "UTC";
  EXPECT_NE(stamp, Stamp(after, false)) << "UTC";
}

// Failure containment (src/core/contain.h) writes through this log: whatever a step throws stays
// inside, one line says what failed, and a failure that repeats goes through the repeat guard.
struct ContainCase {
  const char* label;
  std::function<void()> step;
  bool repeats;
  std::vector<std::string> lines;  // written when the step runs twice
};
void PrintTo(const ContainCase& c, std::ostream* os) { *os << c.label; }

class ContainTest : public PluginLogTest, public ::testing::WithParamInterface<ContainCase> {};

TEST_P(ContainTest, LogsEachFailureAndLetsNothingOut) {
  const ContainCase& c = GetParam();
  const tarnwick::Failure failure{.with_reason = "step failed: ",
                                  .unknown = "step failed with an unknown error",
                                  .repeats = c.repeats};
  for (int run = 0; run < 2; ++run) {
    bool returned = true;
    EXPECT_NO_THROW(returned = tarnwick::Contain(failure, c.step));
    EXPECT_EQ(returned, c.lines.empty()) << "true exactly when the step returned";
  }
  std::vector<std::string> lines;
  for (const std::string& line : PluginLogLines()) {
    const std::string prefix = "[Tarnwick][critical] ";
    lines.push_back(line.substr(line.find(prefix) + prefix.size()));
  }
  EXPECT_EQ(lines, c.lines);
  tarnwick::FlushHeldBackFailures();  // the guard forgets this test's message
}

const ContainCase kContainCases[] = {
    {"Returns", [] {}, false, {}},
    {"StdException",
     [] { throw std::runtime_error("boom"); },
     false,
     {"step failed: boom", "step failed: boom"}},
    {"AnythingElse",
     [] { throw 7; },
     false,
     {"step failed with an unknown error", "step failed with an unknown error"}},
    {"RepeatHeldBack", [] { throw std::runtime_error("boom"); }, true, {"step failed: boom"}},
    {"UnknownRepeatHeldBack", [] { throw 7; }, true, {"step failed with an unknown error"}},
};
INSTANTIATE_TEST_SUITE_P(Each, ContainTest, ::testing::ValuesIn(kContainCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tw_test
