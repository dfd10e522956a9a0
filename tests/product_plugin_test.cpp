// The product plugin and the simulation's are the same code on different calendar clocks. The
// product, the DLL tw_package ships to admins, reads the C runtime's clock; the simulation's copy,
// which tarnwick-sim and the tests load, reads the virtual clock the simulated host serves.
#include <gtest/gtest.h>

#include <string>

#include "sim/host/clock.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

struct ClockCase {
  const char* label;
  const char* library;
  bool virtual_clock;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.label; }

class PluginClockTest : public SimTest, public ::testing::WithParamInterface<ClockCase> {};

// A check an hour ahead runs after two hours of virtual time only on the virtual clock; on the
// real clock it waits for real time. A check due at once runs on either.
TEST_P(PluginClockTest, ChecksFollowTheLibrarysOwnClock) {
  const ClockCase& c = GetParam();
  WriteConfig(R"({"IntervalToKill": 3600})");
  ASSERT_TRUE(LoadPlugin(c.library)) << load_error();
  APrimalDinoCharacter* hour_ahead = SpawnAndBeginPlay(WildBaby("hour-ahead"));
  sim::ClockAdvance(2 * 3600);
  Tick();
  EXPECT_STREQ(sim::Game::StateOf(hour_ahead), c.virtual_clock ? "destroyed" : "alive");
  EXPECT_EQ(sim::ClockReads() > 0, c.virtual_clock) << "reads of the simulation's clock";

  WriteConfig(R"({"IntervalToKill": 0})");
  host().commands().Console(game().AddPlayer("admin", true), "tw.reload");
  APrimalDinoCharacter* at_once = SpawnAndBeginPlay(WildBaby("at-once"));
  Tick();
  EXPECT_STREQ(sim::Game::StateOf(at_once), "destroyed");
}

INSTANTIATE_TEST_SUITE_P(EachBuild, PluginClockTest,
                         ::testing::Values(ClockCase{"Simulation", TW_PLUGIN_PATH, true},
                                           ClockCase{"Product", TW_PRODUCT_PLUGIN_PATH, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tw_test
