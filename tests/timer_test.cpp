// Helper::Timer on the simulated host's timer callbacks and virtual clock.
#include "src/timer/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "sim/host/clock.h"
#include "src/core/plugin_log.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class TimerTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    tarnwick::CreatePluginLogger();  // the static copy's logger, on this test's host sinks
  }
  void TearDown() override {
    PluginLog::Get().logger.reset();
    SimTest::TearDown();
  }
  // Schedules a task that appends `id` to ran_.
  void Add(Helper::Timer& timer, int id, std::int32_t delay) {
    timer.Schedule([this](int which) { ran_.push_back(which); }, delay, id);
  }
  std::vector<int> ran_;
};

// Creation registers the tick under its id; destruction unregisters it and discards waiting tasks
// without running them (their bound arguments are destroyed with them).
TEST_F(TimerTest, RegistersItsTickAndDiscardsWaitingTasksAtTeardown) {
  auto token = std::make_shared<int>(0);
  {
    Helper::Timer timer;
    EXPECT_THAT(host().commands().TimerIds(), ElementsAre("TW.HelperTimer.Update"));
    timer.Schedule([this](const std::shared_ptr<int>&) { ran_.push_back(1); }, 5, token);
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_THAT(host().commands().TimerIds(), IsEmpty());
  Advance(10);
  EXPECT_THAT(ran_, IsEmpty());
}

// Due tasks run in scheduling order and once; a not-yet-due task ahead in the list does not hold
// back a later, shorter one.
TEST_F(TimerTest, RunsDueTasksInSchedulingOrderOnce) {
  Helper::Timer timer;
  Add(timer, 1, 10);
  Add(timer, 2, 2);
  Add(timer, 3, 2);
  Add(timer, 4, 5);
  Advance(1);
  EXPECT_THAT(ran_, IsEmpty());
  Advance(1);
  EXPECT_THAT(ran_, ElementsAre(2, 3));
  Advance(3);
  EXPECT_THAT(ran_, ElementsAre(2, 3, 4));
  Advance(5);
  EXPECT_THAT(ran_, ElementsAre(2, 3, 4, 1));
  Advance(20);
  EXPECT_THAT(ran_, ElementsAre(2, 3, 4, 1));
  EXPECT_EQ(timer.Waiting(), 0u);
}

// A task is due when its due time is not later than the tick's reading of the clock: zero and
// negative delays run at the next tick, never inside Schedule; a delay of 1 at t runs at t+1.
TEST_F(TimerTest, ZeroAndNegativeDelaysRunAtTheNextTick) {
  Helper::Timer timer;
  Add(timer, 1, 0);
  Add(timer, 2, -100);
  Add(timer, 3, 1);
  EXPECT_THAT(ran_, IsEmpty());
  Tick();
  EXPECT_THAT(ran_, ElementsAre(1, 2));
  Tick();
  EXPECT_THAT(ran_, ElementsAre(1, 2));
  Advance(1);
  EXPECT_THAT(ran_, ElementsAre(1, 2, 3));
}

// The clock is the calendar: set forward, waiting tasks are due early; set back, they wait.
TEST_F(TimerTest, FollowsCalendarJumps) {
  Helper::Timer timer;
  Add(timer, 1, 300);
  Add(timer, 2, 600);
  sim::ClockSet(kStartTime - 1000);
  Tick();
  sim::ClockSet(kStartTime + 299);
  Tick();
  EXPECT_THAT(ran_, IsEmpty());
  sim::ClockSet(kStartTime + 450);
  Tick();
  EXPECT_THAT(ran_, ElementsAre(1));
  sim::ClockSet(kStartTime + 100000);
  Tick();
  EXPECT_THAT(ran_, ElementsAre(1, 2));
}

// Arguments are bound by value when the task is scheduled.
TEST_F(TimerTest, BindsCopiesOfTheArguments) {
  Helper::Timer timer;
  std::string text = "before";
  std::string seen;
  timer.Schedule([&seen](const std::string& s) { seen = s; }, 0, text);
  text = "after";
  Tick();
  EXPECT_EQ(seen, "before");
}

// A task that throws is logged once and dropped; the due tasks behind it still run in that tick,
// and it never runs again.
TEST_F(TimerTest, FailingTaskIsLoggedAndDroppedWhileOthersRun) {
  Helper::Timer timer;
  int failures = 0;
  Add(timer, 1, 0);
  timer.Schedule(
      [&failures] {
        ++failures;
        throw std::runtime_error("creature vanished");
      },
      0);
  Add(timer, 3, 0);
  Add(timer, 4, 3);
  Tick();
  EXPECT_THAT(ran_, ElementsAre(1, 3));
  Advance(5);
  EXPECT_THAT(ran_, ElementsAre(1, 3, 4));
  EXPECT_EQ(failures, 1);
  const auto lines = PluginLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("[Tarnwick][critical] A scheduled check failed and was dropped: "
                                  "creature vanished"));
}

// The tick contains what is no std::exception too (it once let that reach the host), and the timer
// goes on: the task due at the failed tick runs at the next one.
TEST_F(TimerTest, TickContainsAnythingThrown) {
  Helper::Timer timer;
  Add(timer, 1, 1);
  sim::ClockAdvance(1);
  sim::ClockFailNext(1);
  EXPECT_NO_THROW(Tick()) << "a failure of the tick reached the host";
  EXPECT_THAT(ran_, IsEmpty());
  EXPECT_THAT(
      PluginLogLines(),
      ElementsAre(HasSubstr("[Tarnwick][critical] Timer: the tick failed with an unknown error")));
  Tick();
  EXPECT_THAT(ran_, ElementsAre(1));
}

// Tasks scheduled after a tick ran are still found by later ticks (the early return when nothing
// can be due is kept up to date).
TEST_F(TimerTest, TasksAddedBetweenTicksAreNotMissed) {
  Helper::Timer timer;
  Add(timer, 1, 100);
  Advance(1);  // nothing due: the tick returns early
  Add(timer, 2, 1);
  Advance(1);
  EXPECT_THAT(ran_, ElementsAre(2));
  sim::ClockSet(kStartTime - 50);  // back in time: nothing due, the earlier task waits
  Add(timer, 3, 0);
  Tick();
  EXPECT_THAT(ran_, ElementsAre(2, 3));
}

}  // namespace
}  // namespace tw_test
