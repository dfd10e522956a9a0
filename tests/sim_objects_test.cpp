// The simulated game's object table and spatial index: weak references never follow a reused
// slot to a new object, and range queries see an actor where it is now, and a removed one not.
// Objects' names, kept in place or on the heap.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/game/facts.h"
#include "sim/game/object_name.h"
#include "src/host/game_members.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

// A name keeps its text whether it fits in place (23 bytes) or goes to the heap, through every
// change between the two.
TEST(ObjectNameTest, KeepsTheTextInPlaceOrOnTheHeap) {
  sim::ObjectName name;
  EXPECT_EQ(name.view(), "");
  const std::string fits(sim::ObjectName::kInline, 'a');
  const std::string longer = fits + "b";
  const std::string with_nul("x\0y", 3);
  for (const std::string& text : {fits, longer, with_nul, longer + longer, std::string()}) {
    name = text;
    EXPECT_EQ(name.view(), text);
    EXPECT_EQ(name.str(), text);
  }
}

class WeakReferenceTest : public SimTest, public ::testing::WithParamInterface<bool> {
 protected:
  // What the plugin gets for `weak` from the game.
  APrimalDinoCharacter* PluginResolve(const FWeakObjectPtr& weak) {
    return tarnwick::game::Call(tarnwick::game::kWeakGet, &weak, false);
  }
};

// Each generation destroys the creature and spawns the next into the same slot, with or without
// a garbage collection between: every older reference resolves to null, the newest to its own.
TEST_P(WeakReferenceTest, DestroyedObjectsSlotReuseDoesNotRevive) {
  const bool collect = GetParam();
  std::vector<FWeakObjectPtr> old_references;
  APrimalDinoCharacter* dino = game().Spawn(WildBaby("generation-0"));
  const std::int32_t slot = dino->index;
  for (int generation = 1; generation <= 3; ++generation) {
    old_references.push_back(game().WeakOf(dino));
    game().DestroyActor(dino);
    if (collect) game().CollectGarbage();
    dino = game().Spawn(WildBaby("generation-" + std::to_string(generation)));
    ASSERT_EQ(dino->index, slot) << "the new creature did not reuse the slot; nothing is shown";
    for (const FWeakObjectPtr& old : old_references) {
      EXPECT_EQ(game().Resolve(old), nullptr);
      EXPECT_EQ(PluginResolve(old), nullptr);
    }
    EXPECT_EQ(PluginResolve(game().WeakOf(dino)), dino);
  }
}

INSTANTIATE_TEST_SUITE_P(GarbageCollected, WeakReferenceTest, ::testing::Bool());

struct MoveCase {
  const char* name;
  FVector from;
  FVector to;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class SpatialIndexTest : public SimTest, public ::testing::WithParamInterface<MoveCase> {
 protected:
  ADroppedItem* DropAt(const std::string& name, FVector location) {
    sim::DroppedItemSpec spec;
    spec.name = name;
    spec.location = location;
    return game().Drop(spec);
  }

  // The actors within 1 unit of `center`, as the plugin's range query gets them.
  std::vector<AActor*> Near(FVector center) {
    const TArray<AActor*> found = game().ActorsInRange(center, 1.0f, sim::kDroppedItemGroup);
    return {found.Items().begin(), found.Items().end()};
  }
};

// Within one grid cell, into the neighbouring cell, far away, and across zero.
const MoveCase kMoves[] = {
    {"SameCell", {10, 10, 0}, {60, 10, 0}},
    {"NeighbourCell", {1990, 0, 0}, {2010, 0, 0}},
    {"FarAway", {0, 0, 0}, {500000, -300000, 100}},
    {"AcrossZero", {5, 5, 0}, {-5, -5, 0}},
};

// A moved actor is found where it is now and no longer where it was; one that shares its old
// place stays found there.
TEST_P(SpatialIndexTest, MovedActorIsFoundOnlyAtItsNewPlace) {
  const MoveCase& c = GetParam();
  ADroppedItem* moved = DropAt("moved", c.from);
  ADroppedItem* stays = DropAt("stays", c.from);
  game().SetLocation(moved, c.to);
  EXPECT_THAT(Near(c.to), ::testing::ElementsAre(moved));
  EXPECT_THAT(Near(c.from), ::testing::ElementsAre(stays));
  EXPECT_EQ(moved->RootComponent->RelativeLocation.X, c.to.X);
}

// A removed actor is found nowhere; the others in its cell still are.
TEST_P(SpatialIndexTest, RemovedActorIsNotFound) {
  const MoveCase& c = GetParam();
  ADroppedItem* first = DropAt("first", c.from);
  ADroppedItem* second = DropAt("second", c.from);
  ADroppedItem* third = DropAt("third", c.from);
  game().DestroyActor(second);
  EXPECT_THAT(Near(c.from), ::testing::ElementsAre(first, third));
  game().DestroyActor(first);
  game().DestroyActor(third);
  EXPECT_THAT(Near(c.from), ::testing::IsEmpty());
  EXPECT_EQ(game().actor_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Moves, SpatialIndexTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw_test
