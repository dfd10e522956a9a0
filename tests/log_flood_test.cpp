// A contained failure that repeats for every creature or every mating, on the real plugin
// library: the log gets a handful of lines with the right counts, not one line per creature.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LogFloodTest : public SimTest {
 protected:
  void SpawnBabies(int count) {
    for (int i = 0; i < count; ++i) SpawnAndBeginPlay(WildBaby("b" + std::to_string(i)));
  }
  // The plugin's lines after the load's own, without their stamps.
  std::vector<std::string> FailureLines() {
    std::vector<std::string> lines;
    const auto all = PluginLogLines();
    for (std::size_t i = 1; i < all.size(); ++i) {
      lines.push_back(std::regex_replace(all[i], std::regex(R"(^.*\[critical\] )"), ""));
    }
    return lines;
  }
};

// 10,000 checks and 3,000 matings fail the same way over three minutes: each failure is written
// when first seen, again a minute later with the count in between, and the rest at unload, so
// every one of them is accounted for.
TEST_F(LogFloodTest, RepeatsAreCountedNotWritten) {
  WriteConfig(R"({"IntervalToKill": 1, "KillEvenIfAdultDino": 1, "DroppedEggs": 5})");
  ASSERT_TRUE(LoadPlugin()) << load_error();
  sim::CreatureSpec layer_spec = WildBaby("layer");
  layer_spec.lays_eggs = true;
  APrimalDinoCharacter* layer = game().Spawn(layer_spec);
  const std::string check =
      "A scheduled check failed and was dropped: KillEvenIfAdultDino: type must be boolean, but "
      "is number";
  const std::string mating =
      "DoMate: the egg check failed, mating allowed: DroppedEggs: type must be object, but is "
      "number";

  SpawnBabies(5000);
  for (int i = 0; i < 1000; ++i) game().Mate(layer, nullptr);
  Advance(30);
  SpawnBabies(3000);
  for (int i = 0; i < 1000; ++i) game().Mate(layer, nullptr);
  Advance(40);  // a minute and more after the first lines
  SpawnBabies(2000);
  for (int i = 0; i < 1000; ++i) game().Mate(layer, nullptr);
  Advance(5);
  UnloadPlugin();

  EXPECT_THAT(FailureLines(),
              ElementsAre(mating, check, mating + " (repeated 1999 times since last logged)",
                          check + " (repeated 7999 times since last logged)",
                          check + " (repeated 1999 times since last logged)",
                          mating + " (repeated 999 times since last logged)"));
  EXPECT_EQ(game().creature_count(), 10001u) << "every check was dropped, no creature culled";
}

}  // namespace
}  // namespace tw_test
