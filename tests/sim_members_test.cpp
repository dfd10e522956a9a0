// The simulated game's lookup tables against the host's contract (src/host/game_access.h): an
// unknown name is answered with null and recorded as misuse, the plugin's helpers turn the null
// into an error that names the member, and every known name reaches the object's own storage.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "sim/game/facts.h"
#include "src/breeding/mating_gate.h"
#include "src/culling/cull_check.h"
#include "src/host/game_members.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

namespace Game = tarnwick::game;
using ::testing::ElementsAre;

// The plugin culls exactly the wild creatures.
static_assert(sim::kWildTeam == tarnwick::kCullTeam);
// The mating gate searches the group that holds the dropped items.
static_assert(sim::kDroppedItemGroup == tarnwick::kDroppedItemGroup);

struct UnknownNameCase {
  const char* kind;
  const char* name;                               // a misspelling of a real member
  std::function<bool(void* object)> null_answer;  // the host's lookup answers null
  std::function<void(void* object)> helper;       // the plugin's helper over the lookup
};
void PrintTo(const UnknownNameCase& c, std::ostream* os) { *os << c.kind; }

const UnknownNameCase kUnknownNames[] = {
    {"function", "APrimalCharacter.IsDaed",
     [](void*) { return GetAddress("APrimalCharacter.IsDaed") == nullptr; },
     [](void*) { Game::Call(Game::Function<void()>{"APrimalCharacter.IsDaed"}); }},
    {"field", "AActor.TargetingTeem",
     [](void* object) { return GetAddress(object, "AActor.TargetingTeem") == 0; },
     [](void* object) {
       Game::FieldOf(object, Game::Field<std::int32_t>{"AActor.TargetingTeem"});
     }},
    {"bit field", "APrimalDinoCharacter.bIsBabby",
     [](void* object) { return GetBitField(object, "APrimalDinoCharacter.bIsBabby").offset == 0; },
     [](void* object) { Game::IsSet(object, Game::Bit{"APrimalDinoCharacter.bIsBabby"}); }},
};

class MemberTablesTest : public SimTest {};

class UnknownNameTest : public SimTest, public ::testing::WithParamInterface<UnknownNameCase> {};

// The lookup answers null and the helper throws std::runtime_error naming the member, which the
// plugin contains like any failed game call; both uses are recorded as misuse, so a misspelt name
// fails the test that reaches it.
TEST_P(UnknownNameTest, AnsweredWithNullAndRecordedAsMisuse) {
  const UnknownNameCase& c = GetParam();
  APrimalDinoCharacter* dino = game().Spawn(WildBaby("a"));
  EXPECT_TRUE(c.null_answer(dino));
  try {
    c.helper(dino);
    ADD_FAILURE() << "the helper went on with an unknown " << c.kind;
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), std::string("game ") + c.kind + " not found: " + c.name);
  }
  const std::string recorded = std::string("unknown game ") + c.kind + ": " + c.name;
  EXPECT_THAT(game().members().Misuse(), ElementsAre(recorded, recorded));
  game().members().ClearMisuse();  // seen; the fixture fails on any other
}

INSTANTIATE_TEST_SUITE_P(EachKind, UnknownNameTest, ::testing::ValuesIn(kUnknownNames),
                         [](const auto& info) {
                           std::string name = info.param.kind;
                           std::erase(name, ' ');
                           return name;
                         });

// A known member asked of an object that does not have it is no answer the game could give: the
// simulation records it and throws.
TEST_F(MemberTablesTest, KnownMemberOfTheWrongObjectThrowsAndIsRecorded) {
  APrimalDinoCharacter* dino = game().Spawn(WildBaby("a"));
  AShooterPlayerController* player = game().AddPlayer("p", false);
  EXPECT_THROW(GetAddress(dino, Game::kMyItem.name), std::logic_error);
  EXPECT_THROW(GetBitField(player, Game::kIsBaby.name), std::logic_error);
  EXPECT_THROW(GetAddress(nullptr, Game::kClass.name), std::logic_error);
  game().DestroyActor(dino);
  EXPECT_THROW(GetAddress(dino, Game::kTargetingTeam.name), std::logic_error);
  EXPECT_THAT(
      game().members().Misuse(),
      ElementsAre("field ADroppedItem.MyItem asked of a APrimalDinoCharacter, which lacks it",
                  "bit field APrimalDinoCharacter.bIsBaby asked of a "
                  "AShooterPlayerController, which lacks it",
                  "member UObjectBase.Class asked of a null object",
                  "member AActor.TargetingTeam asked of an object that is not live"));
  game().members().ClearMisuse();
}

// Every field the plugin reads is the object's own storage, so a name registered against the
// wrong member of the right type shows here; bits read by the game's rule see only their own bit.
TEST_F(MemberTablesTest, KnownNamesReachTheObjectsOwnStorage) {
  sim::CreatureSpec spec = WildBaby("mother");
  spec.lays_eggs = true;
  APrimalDinoCharacter* dino = game().Spawn(spec);
  sim::DroppedItemSpec egg_spec;
  egg_spec.hatches = u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
  ADroppedItem* egg = game().Drop(egg_spec);
  sim::DroppedItemSpec stone_spec;
  stone_spec.egg = false;
  ADroppedItem* stone = game().Drop(stone_spec);

  EXPECT_EQ(&Game::FieldOf(dino, Game::kTargetingTeam), &dino->TargetingTeam);
  EXPECT_EQ(&Game::FieldOf(dino, Game::kClass), &dino->Class);
  EXPECT_EQ(&Game::FieldOf(dino, Game::kBaseEggClass), &dino->BaseEggClass);
  EXPECT_EQ(&Game::FieldOf(dino, Game::kRootComponent), &dino->RootComponent);
  EXPECT_EQ(&Game::FieldOf(dino->RootComponent, Game::kRelativeLocation),
            &dino->RootComponent->RelativeLocation);
  EXPECT_EQ(&Game::FieldOf(egg, Game::kMyItem), &egg->MyItem);
  EXPECT_EQ(&Game::FieldOf(egg->MyItem, Game::kEggDinoClassToSpawn),
            &egg->MyItem->EggDinoClassToSpawn);

  EXPECT_TRUE(Game::IsSet(dino, Game::kIsBaby));
  game().SetBaby(dino, false);
  EXPECT_FALSE(Game::IsSet(dino, Game::kIsBaby));
  EXPECT_TRUE(Game::IsSet(egg->MyItem, Game::kIsEgg));
  EXPECT_FALSE(Game::IsSet(stone->MyItem, Game::kIsEgg));
}

}  // namespace
}  // namespace tw_test
