// serve's world life with the real plugin over a long virtual time: what the game holds for it
// stays bounded.
#include "sim/server/world_life.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "sim/session/session.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::sim::session::SecondSteps;
using ::sim::session::Session;

// A world of 3,000 creatures where the plugin culls wild babies by kill 10 s after they begin
// play and matings are never refused, for two simulated hours: the bodies decay and the eggs
// nobody hatched rot, so the game holds no more objects, and no more eggs lie on the ground, at
// the end than after the first hour (give or take a quarter), while the plugin killed thousands;
// the audit is clean.
TEST(WorldLife, LongLifeWithKillsStaysBounded) {
  Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig(
      R"({"IntervalToKill": 10, "KillInsteadOfDestroy": true,
          "DroppedEggs": {"LimitDroppedEggCount": false}})");
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
  sim::server::WorldLife life(3000, 7);
  life.Populate();
  std::size_t kills = 0;
  SecondSteps steps;
  steps.world = [&life] { life.Step(); };
  steps.records = [&kills] {
    for (const sim::GameAction& action : sim::Game::Get().TakeActions()) {
      kills += action.kind == sim::GameAction::kSuicide;
    }
  };
  std::size_t objects_after_first_hour = 0;
  std::size_t eggs_after_first_hour = 0;
  for (std::int64_t second = 1; second <= 2 * 3600; ++second) {
    session.PlaySecond(kStartTime + second, true, steps);
    if (second == 3600) {
      objects_after_first_hour = sim::Game::Get().object_count();
      eggs_after_first_hour = life.Count().eggs;
    }
  }
  const std::size_t objects = sim::Game::Get().object_count();
  const std::size_t eggs = life.Count().eggs;
  EXPECT_GT(kills, 2'000u) << "the plugin killed too few for the test to show anything";
  EXPECT_LE(objects, objects_after_first_hour + objects_after_first_hour / 4);
  EXPECT_LE(eggs, eggs_after_first_hour + eggs_after_first_hour / 4);
  EXPECT_TRUE(session.Audit().clean());
}

}  // namespace
}  // namespace tw_test
