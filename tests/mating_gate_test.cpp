// The mating gate on the real plugin library: an egg-layer's mating is refused while at least
// MaxDroppedEggsNearby dropped eggs that would hatch lie within CheckForEggsRange of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::IsEmpty;

// Eggs count whatever species they hatch: the EggOfAnotherSpecies case, with a different path, is
// still refused.
constexpr const char16_t* kRaptor =
    u"/Game/PrimalEarth/Dinos/Raptor/Raptor_Character_BP.Raptor_Character_BP_C";

// Places one dropped egg on the x axis, so its distance from the mother at the origin is exactly
// x. The spec's other defaults give an element the gate counts, and Item's cases turn those
// properties off one at a time.
sim::DroppedItemSpec Egg(float x) {
  sim::DroppedItemSpec spec;
  spec.name = "egg";
  spec.location = {x, 0, 0};
  spec.hatches = kRaptor;
  return spec;
}

// Builds the DroppedEggs group from literal JSON values, leaving out each key whose argument is
// empty. For example, Gate("", "1", "500") gives {"DroppedEggs": {"MaxDroppedEggsNearby": 1,
// "CheckForEggsRange": 500}}.
std::string Gate(const std::string& limit, const std::string& max, const std::string& range) {
  std::string group;
  for (const auto& [key, value] : {std::pair{"LimitDroppedEggCount", limit},
                                   {"MaxDroppedEggsNearby", max},
                                   {"CheckForEggsRange", range}}) {
    // An empty value means the key is absent, which the GateOffWhen…Absent cases rely on.
    if (value.empty()) continue;
    // The comma goes only before the second and later keys, so any subset of the three keys stays
    // valid JSON.
    group += std::string(group.empty() ? "" : ", ") + "\"" + key + "\": " + value;
  }
  return R"({"DroppedEggs": {)" + group + "}}";
}

// One row of the table: a configuration, a world built around the mother at the origin, and the
// two expected outcomes.
struct GateCase {
  const char* label;
  std::string config;
  std::function<void(sim::Game&)> world;  // what lies around the creature at the origin
  // True when the mating must not run.
  bool refused;
  // True when the gate must ask the game for nearby elements at least once; when the gate is off
  // it must not query at all.
  bool queried;
};
// Prints only the label, so a failing row is named without dumping the std::function.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.label; }

// All count eggs lie at the same spot, by default 100 units away, well inside a 500 range.
auto Eggs(int count, float x = 100) {
  return [count, x](sim::Game& g) {
    for (int i = 0; i < count; ++i) g.Drop(Egg(x));
  };
}
// Leaves the query result empty. With a maximum of 0 or -2, this is the one world that lets the
// mating run.
auto Nothing = [](sim::Game&) {};
// One element at 50 units, within range, shaped by the row so that a single property differs from
// a counted egg.
auto Item(std::function<void(sim::DroppedItemSpec&)> shape) {
  return [shape](sim::Game& g) {
    sim::DroppedItemSpec spec = Egg(50);
    shape(spec);
    g.Drop(spec);
  };
}

class GateTableTest : public SimTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTableTest, RefusesOnlyWhenEnoughCountedEggsLieInRange) {
  const GateCase& c = GetParam();
  WriteConfig(c.config);
  ASSERT_TRUE(LoadPlugin()) << load_error();
  sim::CreatureSpec spec = WildBaby("mother");
  spec.lays_eggs = true;
  APrimalDinoCharacter* mother = game().Spawn(spec);
  // The father stands 100000 away, so a search centred on him would find none of the eggs;
  // refusals therefore come from the mother's surroundings.
  sim::CreatureSpec distant = WildBaby("father");
  distant.location = {100000, 0, 0};
  APrimalDinoCharacter* father = game().Spawn(distant);
  // The world is built after the load and after both spawns, just before the mating.
  c.world(game());
  game().Mate(mother, father);
  // A mating counts as run only when the last recorded action is kMatingRan; a refusal leaves no
  // such action behind.
  const bool ran =
      !game().actions().empty() && game().actions().back().kind == sim::GameAction::kMatingRan;
  EXPECT_EQ(!ran, c.refused);
  if (ran) {
    EXPECT_EQ(game().actions().back().subject, "mother");
    EXPECT_EQ(game().actions().back().other, "father");
  }
  // Only whether any query happened is compared, not how many.
  EXPECT_EQ(game().queries() > 0, c.queried);
  EXPECT_THAT(PluginLogLines(), IsEmpty()) << "refusals are never logged";
}

// kOn2 writes the range as 500.0 and kOn1 as 500, so both number forms are read. Eggs at exactly
// 500 are counted and eggs at 501 are not, so the range includes its bound.
const std::string kOn2 = Gate("true", "2", "500.0");
const std::string kOn1 = Gate("true", "1", "500");

// A maximum of -1 turns the gate off. A maximum of 0 or -2 refuses as soon as the query returns
// any element, even one without an item, one that is not an egg, or a null one. Labels become test
// names, so each must be unique.
INSTANTIATE_TEST_SUITE_P(Matings, GateTableTest,
                         ::
                             testing::Values(GateCase{"TwoEggsRefuseAtMaxTwo", kOn2, Eggs(2), true,
                                                      true},
                                             GateCase{"OneEggAllowsAtMaxTwo", kOn2, Eggs(1), false,
                                                      true},
                                             GateCase{"OneEggAmongManyOthers", kOn2,
                                                      [](sim::Game& g) {
                                                        // Queries now also return creatures: the mother and
                                                        // twenty others, along with twenty non-egg items.
                                                        // Only the egg at 10 counts, which is 1, below the
                                                        // maximum of 2.
                                                        g.set_creatures_in_queries(true);
                                                        g.Drop(Egg(10));
                                                        for (int i = 0; i < 20; ++i) {
                                                          sim::CreatureSpec other =
                                                              WildBaby("other");
                                                          other.location = {
                                                              20, static_cast<float>(i), 0};
                                                          g.Spawn(other);
                                                          // Lies within range but is marked as not an egg, so
                                                          // it is never counted.
                                                          sim::DroppedItemSpec junk = Egg(30);
                                                          junk.egg = false;
                                                          g.Drop(junk);
                                                        }
                                                      },
                                                      false, true},
                                             GateCase{"EggsOutOfRange", kOn2, Eggs(5, 501), false,
                                                      true},
                                             GateCase{"EggsAtExactlyTheRange", kOn2, Eggs(2, 500),
                                                      true, true},
                                             GateCase{"GateOffWhenLimitFalse",
                                                      Gate("false", "1", "500"), Eggs(3), false,
                                                      false},
                                             GateCase{"GateOffWhenLimitAbsent",
                                                      Gate("", "1", "500"), Eggs(3), false, false},
                                             GateCase{"GateOffWithoutGroup", "{}", Eggs(3), false,
                                                      false},
                                             GateCase{"GateOffWhenMaxMinusOne",
                                                      Gate("true", "-1", "500"), Eggs(3), false,
                                                      false},
                                             GateCase{"GateOffWhenMaxAbsent",
                                                      Gate("true", "", "500"), Eggs(3), false,
                                                      false},
                                             GateCase{"GateOffWhenRangeZero",
                                                      Gate("true", "1", "0"), Eggs(3), false,
                                                      false},
                                             GateCase{"GateOffWhenRangeNegative",
                                                      Gate("true", "1", "-10"), Eggs(3), false,
                                                      false},
                                             GateCase{"GateOffWhenRangeAbsent",
                                                      Gate("true", "1", ""), Eggs(3), false, false},
                                             GateCase{"MaxZeroRefusesOnAnyElement",
                                                      Gate("true", "0", "500"),
                                                      Item([](auto& s) { s.has_item = false; }),
                                                      true, true},
                                             GateCase{"MaxMinusTwoRefusesOnAnyElement",
                                                      Gate("true", "-2", "500"),
                                                      Item([](auto& s) { s.egg = false; }), true,
                                                      true},
                                             GateCase{"MaxZeroAllowsAnEmptyResult",
                                                      Gate("true", "0", "500"), Nothing, false,
                                                      true},
                                             GateCase{"MaxMinusTwoAllowsAnEmptyResult",
                                                      Gate("true", "-2", "500"), Nothing, false,
                                                      true},
                                             GateCase{"DroppedItemWithoutItem", kOn1,
                                                      Item([](auto& s) { s.has_item = false; }),
                                                      false, true},
                                             GateCase{"ItemThatIsNotAnEgg",
                                                      kOn1, Item([](auto& s) { s.egg = false; }), false, true},
                                             GateCase{"EggThatHatchesNothing",
                                                      kOn1, Item([](auto& s) { s.hatches.reset(); }), false, true},
                                             GateCase{"EggOfAnotherSpecies", kOn1,
                                                      Item([](auto& s) {
                                                        // A different species path still makes a counted
                                                        // egg, so with a maximum of 1 this row refuses.
                                                        s.hatches = u"/Game/Other/Dodo.Dodo_C";
                                                      }),
                                                      true, true},
                                             GateCase{"CreaturesAreNotEggs", kOn1,
                                                      [](sim::Game& g) {
                                                        // The nearby creature lays eggs, yet neither it nor
                                                        // the mother counts as an egg.
                                                        g.set_creatures_in_queries(
                                                            true);  // the mother and this one come
                                                                    // back
                                                        sim::CreatureSpec close_by = WildBaby("near");
                                                        // Makes the creature an egg-layer, so the row shows
                                                        // that even a creature that lays eggs is not itself
                                                        // counted.
                                                        close_by.lays_eggs = true;
                                                        g.Spawn(close_by);
                                                      },
                                                      false, true},
                                             GateCase{
                                                 "NullElementsCountTowardsTheComparison",
                                                 Gate("true", "0", "500"),
                                                 [](sim::Game&
                                                        g) { g.set_null_elements_in_queries(1); },
                                                 true, true},
                                             GateCase{"NullElementsAreNotEggs", kOn1,
                                                      [](sim::Game& g) {
                                                        // Three null elements count for nothing against a
                                                        // maximum of 1, yet with a maximum of 0 a single one
                                                        // refuses.
                                                        g.set_null_elements_in_queries(3);
                                                      },
                                                      false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

class MatingGateTest : public SimTest {
 protected:
  // Spawns an egg-layer, by default at the origin where the eggs in these tests are measured from.
  APrimalDinoCharacter* EggLayer(const std::string& name, FVector at = {}) {
    sim::CreatureSpec spec = WildBaby(name);
    spec.lays_eggs = true;
    spec.location = at;
    return game().Spawn(spec);
  }
  // Judges by whether any action was recorded during the call, so a refusal is a call that leaves
  // the action list unchanged.
  bool Mates(APrimalDinoCharacter* dino, APrimalDinoCharacter* mate) {
    const std::size_t before = game().actions().size();
    game().Mate(dino, mate);
    return game().actions().size() > before;
  }
};

// A null creature, or one that lays no eggs, mates without a query.
TEST_F(MatingGateTest, NullCreatureAndNonLayersAreNotGated) {
  WriteConfig(kOn1);
  ASSERT_TRUE(LoadPlugin());
  game().Drop(Egg(0));
  // A null creature proceeds rather than being refused.
  EXPECT_TRUE(Mates(nullptr, nullptr));
  sim::CreatureSpec plain = WildBaby("mammal");
  EXPECT_TRUE(Mates(game().Spawn(plain), nullptr));
  // Neither the null creature nor the non-layer caused a query.
  EXPECT_EQ(game().queries(), 0u);
  // The same egg at the origin does refuse an egg-layer, so the two earlier matings ran because
  // they were never gated.
  EXPECT_FALSE(Mates(EggLayer("bird"), nullptr));
}

// The search is centred on the creature the game calls DoMate on, not on its mate.
TEST_F(MatingGateTest, SearchIsCentredOnTheCreature) {
  WriteConfig(kOn1);
  ASSERT_TRUE(LoadPlugin());
  // The egg lies next to "near" and 10000 away from "far", far outside the 500 range.
  game().Drop(Egg(10000));
  APrimalDinoCharacter* near_eggs = EggLayer("near", {10000, 0, 0});
  APrimalDinoCharacter* far_from_eggs = EggLayer("far");
  EXPECT_TRUE(Mates(far_from_eggs, near_eggs));
  // Same pair, swapped roles: now the search is centred on the egg and the mating is refused.
  EXPECT_FALSE(Mates(near_eggs, far_from_eggs));
}

// The scan stops at the element where the count reaches the maximum: with more eggs than needed,
// the game is asked exactly as much as with just enough.
TEST_F(MatingGateTest, ScanStopsWhereTheCountReachesTheMaximum) {
  WriteConfig(kOn2);
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* mother = EggLayer("mother");
  game().Drop(Egg(1));
  game().Drop(Egg(2));
  // Member lookups are counted from just before the mating, so only the gate's reads of elements
  // are measured.
  const std::uint64_t before = game().members().lookups();
  EXPECT_FALSE(Mates(mother, nullptr));
  const std::uint64_t with_two = game().members().lookups() - before;
  // Five more counted eggs in range would raise the number of lookups if the scan went on past the
  // second egg.
  for (int i = 0; i < 5; ++i) game().Drop(Egg(3));
  const std::uint64_t again = game().members().lookups();
  EXPECT_FALSE(Mates(mother, nullptr));
  EXPECT_EQ(game().members().lookups() - again, with_two);
}

// A reload applies from the next mating on.
TEST_F(MatingGateTest, ReloadAppliesToTheNextMating) {
  WriteConfig(kOn2);
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* mother = EggLayer("mother");
  game().Drop(Egg(1));
  // One egg is below kOn2's maximum of 2.
  EXPECT_TRUE(Mates(mother, nullptr));
  WriteConfig(kOn1);
  // The reload is issued as a console command with a null sender; the same mother and egg are then
  // judged against kOn1's maximum of 1.
  host().commands().Console(nullptr, "tw.reload");
  EXPECT_FALSE(Mates(mother, nullptr));
}

// A creature without a root component has no location to search around: the mating proceeds.
TEST_F(MatingGateTest, MissingRootComponentLetsTheMatingProceed) {
  WriteConfig(kOn1);
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* mother = EggLayer("mother");
  game().Drop(Egg(1));
  // The egg is in range, so only the missing root component lets the mating through.
  game().RemoveRootComponent(mother);
  EXPECT_TRUE(Mates(mother, nullptr));
  // Without a location, the gate asks the game nothing.
  EXPECT_EQ(game().queries(), 0u);
}

}  // namespace
}  // namespace tw_test
