// The production clock, linked on its own: the C runtime's calendar time in whole seconds.
#include <gtest/gtest.h>

#include <ctime>

#include "src/host/clock.h"

namespace {

TEST(CrtClockTest, ReadsTheCalendarInWholeSeconds) {
  const auto before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t now = tarnwick::platform::CalendarSeconds();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 2);
}

}  // namespace
