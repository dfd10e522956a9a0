// Helper::Timer against a plain model of the scheduler: a list walked from the front in which
// each due task runs and is erased at once. Whatever the tick does to go faster, every tick must
// run the same tasks in the same order and leave the same tasks waiting; a task that throws is
// dropped and the others still run.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "sim/host/clock.h"
#include "src/timer/timer.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

class TimerOrderTest : public SimTest, public ::testing::WithParamInterface<unsigned> {};

struct ModelTask {
  int id;
  std::int64_t due;
};

void RunTask(std::vector<int>* log, int id, bool fails) {
  log->push_back(id);
  // One message for all: the repeat guard writes it at most once a minute.
  if (fails) throw std::runtime_error("a task fails");
}

// Delays mostly of a few seconds, some long (so that chunks of the timer's storage stay partly
// waiting while later ones fill and empty), bursts that fill several chunks at once; clock moves
// of 0 to 2 s, jumps of 9 s, jumps past every waiting task, and the clock set back.
TEST_P(TimerOrderTest, EveryTickRunsWhatTheModelRunsInTheSameOrder) {
  std::mt19937 random(GetParam());
  Helper::Timer timer;
  std::vector<ModelTask> model;
  std::vector<int> ran;
  int next_id = 0;
  const auto schedule = [&](std::int32_t delay) {
    const int id = next_id++;
    const bool fails = random() % 11 == 0;
    timer.Schedule(&RunTask, delay, &ran, id, fails);
    model.push_back({id, sim::ClockNow() + delay});
  };
  const auto some_delay = [&] {
    return random() % 8 == 0 ? static_cast<std::int32_t>(random() % 700)
                             : static_cast<std::int32_t>(random() % 9) - 2;  // -2 .. 6 seconds
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned what = random() % 60;
    if (what < 38) {
      schedule(some_delay());
      continue;
    }
    if (what < 40) {
      const std::int32_t delay = some_delay();
      const bool same = random() % 2 == 0;
      for (int i = 0; i < 300; ++i) schedule(same ? delay : some_delay());
      continue;
    }
    if (what == 40) {
      sim::ClockAdvance(800);  // every waiting task is due
    } else if (what == 41) {
      sim::ClockAdvance(-5);  // the calendar clock set back
    } else {
      sim::ClockAdvance(random() % 10 == 0 ? 9 : static_cast<std::int64_t>(random() % 3));
    }
    std::vector<int> expected;
    const std::int64_t now = sim::ClockNow();
    for (auto it = model.begin(); it != model.end();) {
      if (it->due <= now) {
        expected.push_back(it->id);
        it = model.erase(it);
      } else {
        ++it;
      }
    }
    ran.clear();
    timer.Update();
    ASSERT_EQ(ran, expected) << "tick at step " << step;
    ASSERT_EQ(timer.Waiting(), model.size()) << "tick at step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, TimerOrderTest, ::testing::Values(1u, 2u, 3u, 42u, 1234u));

// The list is the only owner of a task: its bound arguments go when it has run, or with the
// scheduler when it never ran.
TEST_F(TimerOrderTest, BoundArgumentsLiveExactlyAsLongAsTheirTask) {
  auto ran_soon = std::make_shared<int>(1);
  auto waits = std::make_shared<int>(2);
  {
    Helper::Timer timer;
    timer.Schedule([](const std::shared_ptr<int>&) {}, 0, ran_soon);
    timer.Schedule([](const std::shared_ptr<int>&) {}, 100, waits);
    EXPECT_EQ(ran_soon.use_count(), 2);
    EXPECT_EQ(waits.use_count(), 2);
    timer.Update();
    EXPECT_EQ(ran_soon.use_count(), 1) << "a task that ran must be gone after the tick";
    EXPECT_EQ(waits.use_count(), 2) << "a waiting task keeps its arguments";
  }
  EXPECT_EQ(waits.use_count(), 1) << "waiting tasks go with the scheduler";
}

}  // namespace
}  // namespace tw_test
