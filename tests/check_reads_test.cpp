// What the cull check and the mating gate read, on the plugin's code directly, with documents that
// would fail any read: a setting is read only when the check gets that far.
#include <gtest/gtest.h>

#include "src/breeding/mating_gate.h"
#include "src/core/config.h"
#include "src/culling/cull_check.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

// What the check reads, shown on the plugin's code directly with a document that would fail any
// read: the tests stop at the first failure and read later settings only when they get there.
class CheckReadsTest : public SimTest {
 protected:
  void TearDown() override {
    tarnwick::ReplaceConfig(nlohmann::json());
    SimTest::TearDown();
  }
  void Check(APrimalDinoCharacter* dino) {
    TWeakObjectPtr<APrimalDinoCharacter> weak;
    static_cast<FWeakObjectPtr&>(weak) = game().WeakOf(dino);
    CheckDino(weak);
  }
};

TEST_F(CheckReadsTest, SettingsAreReadOnlyAsFarAsTheCheckGets) {
  tarnwick::ReplaceConfig(nlohmann::json::parse(
      R"({"KillEvenIfAdultDino": "x", "IgnoreDinos": 1, "KillInsteadOfDestroy": 2})"));
  APrimalDinoCharacter* dead = game().Spawn(WildBaby("dead"));
  game().Kill(dead);
  EXPECT_NO_THROW(Check(dead));
  APrimalDinoCharacter* gone = game().Spawn(WildBaby("gone"));
  game().DestroyActor(gone);
  EXPECT_NO_THROW(Check(gone));
  APrimalDinoCharacter* alive = game().Spawn(WildBaby("alive"));
  EXPECT_THROW(Check(alive), tarnwick::SettingReadError);  // KillEvenIfAdultDino

  tarnwick::ReplaceConfig(
      nlohmann::json::parse(R"({"IgnoreDinos": 1, "KillInsteadOfDestroy": 2})"));
  sim::CreatureSpec tamed = WildBaby("tamed");
  tamed.team = 7;
  EXPECT_NO_THROW(Check(game().Spawn(tamed)));
  EXPECT_THROW(Check(alive), tarnwick::SettingReadError);  // IgnoreDinos
  tarnwick::ReplaceConfig(nlohmann::json::parse(R"({"KillInsteadOfDestroy": 2})"));
  EXPECT_THROW(Check(alive), tarnwick::SettingReadError);  // KillInsteadOfDestroy
  EXPECT_STREQ(sim::Game::StateOf(alive), "alive") << "a failed read acts on nothing";
}

// The gate reads no setting for a creature that lays no eggs, and neither the maximum nor the range
// while the gate is off.
TEST_F(CheckReadsTest, GateReadsSettingsOnlyAsFarAsItGets) {
  tarnwick::ReplaceConfig(nlohmann::json::parse(R"({"DroppedEggs": 5})"));
  sim::CreatureSpec mammal = WildBaby("mammal");
  EXPECT_FALSE(tarnwick::ShouldRefuseMating(game().Spawn(mammal)));
  EXPECT_FALSE(tarnwick::ShouldRefuseMating(nullptr));
  sim::CreatureSpec bird = WildBaby("bird");
  bird.lays_eggs = true;
  APrimalDinoCharacter* layer = game().Spawn(bird);
  EXPECT_THROW(tarnwick::ShouldRefuseMating(layer), tarnwick::SettingReadError);

  nlohmann::json gate = nlohmann::json::parse(
      R"({"DroppedEggs": {"LimitDroppedEggCount": false, "MaxDroppedEggsNearby": "x",
                          "CheckForEggsRange": null}})");
  tarnwick::ReplaceConfig(gate);
  EXPECT_FALSE(tarnwick::ShouldRefuseMating(layer));
  gate["DroppedEggs"]["LimitDroppedEggCount"] = true;
  tarnwick::ReplaceConfig(gate);
  EXPECT_THROW(tarnwick::ShouldRefuseMating(layer), tarnwick::SettingReadError);
  EXPECT_EQ(game().queries(), 0u);
}

}  // namespace
}  // namespace tw_test
