// The simulated hook manager with two detours on the same game function: the chain runs newest
// first down to the game's own function, and taking either detour out keeps the other working.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/host/game_members.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using BeginPlayFn = void (*)(APrimalDinoCharacter*);

std::vector<std::string> detour_calls;
BeginPlayFn older_trampoline = nullptr;
BeginPlayFn newer_trampoline = nullptr;

void OlderDetour(APrimalDinoCharacter* dino) {
  detour_calls.push_back("older");
  older_trampoline(dino);
}

void NewerDetour(APrimalDinoCharacter* dino) {
  detour_calls.push_back("newer");
  newer_trampoline(dino);
}

const std::string kHooked(tarnwick::game::kBeginPlay.name);

class HookChainTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    detour_calls.clear();
    ASSERT_TRUE(host().hooks().InstallHook(kHooked, reinterpret_cast<void*>(&OlderDetour),
                                           reinterpret_cast<void**>(&older_trampoline)));
    ASSERT_TRUE(host().hooks().InstallHook(kHooked, reinterpret_cast<void*>(&NewerDetour),
                                           reinterpret_cast<void**>(&newer_trampoline)));
    dino_ = game().Spawn(WildBaby("a"));
  }

  // Lets the game call BeginPlay; returns the detours that ran and whether the game's own ran.
  std::vector<std::string> RunBeginPlay(bool* original_ran) {
    detour_calls.clear();
    game().TakeActions();
    game().BeginPlay(dino_);
    const auto actions = game().TakeActions();
    *original_ran = actions.size() == 1 && actions[0].kind == sim::GameAction::kBeginPlayRan;
    return detour_calls;
  }

  APrimalDinoCharacter* dino_ = nullptr;
};

// Each trampoline holds what the slot called before its detour: the older detour's reaches the
// game's own function, the newer one's the older detour.
TEST_F(HookChainTest, BothDetoursRunNewestFirstThenTheOriginal) {
  EXPECT_EQ(reinterpret_cast<void*>(older_trampoline), game().members().Original(kHooked));
  EXPECT_EQ(newer_trampoline, &OlderDetour);
  bool original_ran = false;
  EXPECT_THAT(RunBeginPlay(&original_ran), ::testing::ElementsAre("newer", "older"));
  EXPECT_TRUE(original_ran);
  EXPECT_THAT(host().hooks().Detours(kHooked),
              ::testing::ElementsAre(reinterpret_cast<void*>(&OlderDetour),
                                     reinterpret_cast<void*>(&NewerDetour)));
}

struct RemovalCase {
  const char* name;
  BeginPlayFn removed;
  const char* remaining;
  BeginPlayFn second_removed;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class HookRemovalTest : public HookChainTest, public ::testing::WithParamInterface<RemovalCase> {};

// Taking one detour out relinks the chain around it; taking the other out too gives the game its
// own function back.
TEST_P(HookRemovalTest, RemovingOneKeepsTheOther) {
  const RemovalCase& c = GetParam();
  ASSERT_TRUE(host().hooks().RemoveHook(kHooked, reinterpret_cast<void*>(c.removed)));
  bool original_ran = false;
  EXPECT_THAT(RunBeginPlay(&original_ran), ::testing::ElementsAre(c.remaining));
  EXPECT_TRUE(original_ran);

  EXPECT_FALSE(host().hooks().RemoveHook(kHooked, reinterpret_cast<void*>(c.removed)))
      << "a detour that is not installed cannot be removed twice";
  EXPECT_THAT(host().hooks().refusals(),
              ::testing::ElementsAre(::testing::HasSubstr("detour not installed")));
  EXPECT_THAT(RunBeginPlay(&original_ran), ::testing::ElementsAre(c.remaining));

  ASSERT_TRUE(host().hooks().RemoveHook(kHooked, reinterpret_cast<void*>(c.second_removed)));
  EXPECT_THAT(RunBeginPlay(&original_ran), ::testing::IsEmpty());
  EXPECT_TRUE(original_ran);
  EXPECT_TRUE(host().hooks().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EitherDetour, HookRemovalTest,
    ::testing::Values(RemovalCase{"Older", &OlderDetour, "newer", &NewerDetour},
                      RemovalCase{"Newer", &NewerDetour, "older", &OlderDetour}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw_test
