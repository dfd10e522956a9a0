// The benchmarks' literal baseline (bench/literal_plugin.cpp, bench/literal_timer.h) against the
// plugin library: on the same configuration and the same world, the literal cull check and mating
// gate make the game do exactly what the plugin makes it do. The benchmarks' ratios compare like
// with like only while this holds.
#include "bench/literal_plugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/literal_timer.h"
#include "sim/host/clock.h"
#include "src/core/config.h"
#include "src/core/settings.h"
#include "src/host/game_members.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

namespace Game = tarnwick::game;

constexpr int kInterval = 10;
constexpr const char16_t* kRaptor =
    u"/Game/PrimalEarth/Dinos/Raptor/Raptor_Character_BP.Raptor_Character_BP_C";
constexpr const char* kDodoPath =
    "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'";

// What the game recorded, in order, without the BeginPlay calls and resolved weak references:
// "destroyed a", "killed a", "mated a b"; "nothing" when it recorded none.
std::string Recorded(const std::vector<sim::GameAction>& actions) {
  std::string text;
  for (const sim::GameAction& action : actions) {
    std::string line;
    switch (action.kind) {
      case sim::GameAction::kSuicide:
        line = "killed " + action.subject;
        break;
      case sim::GameAction::kDestroy:
        line = "destroyed " + action.subject;
        break;
      case sim::GameAction::kMatingRan:
        line = "mated " + action.subject + " " + action.other;
        break;
      case sim::GameAction::kBeginPlayRan:
      case sim::GameAction::kWeakResolved:
        continue;
    }
    text += (text.empty() ? "" : ", ") + line;
  }
  return text.empty() ? "nothing" : text;
}

// {"IntervalToKill": kInterval} and `members`.
std::string Cull(const std::string& members) {
  return "{\"IntervalToKill\": " + std::to_string(kInterval) +
         (members.empty() ? "" : ", " + members) + "}";
}

std::string Gate(const std::string& limit, const std::string& max, const std::string& range) {
  return R"({"DroppedEggs": {"LimitDroppedEggCount": )" + limit + R"(, "MaxDroppedEggsNearby": )" +
         max + R"(, "CheckForEggsRange": )" + range + "}}";
}

struct CullCase {
  const char* label;
  std::string config;
  std::function<void(sim::CreatureSpec&)> shape;  // the creature as it begins play
  std::function<void(sim::Game&, APrimalDinoCharacter*)> before_check;
  const char* expected;  // what the game records once the check has run
};
void PrintTo(const CullCase& c, std::ostream* os) { *os << c.label; }

// One creature of a cull run: as it begins play, and what happens to it before its check.
struct CreatureCase {
  sim::CreatureSpec spec;
  std::function<void(sim::Game&, APrimalDinoCharacter*)> before_check;
};

struct MatingCase {
  const char* label;
  std::string config;
  // Builds the world and returns the creature the game calls DoMate on (its mate is "father").
  std::function<APrimalDinoCharacter*(sim::Game&)> world;
  const char* expected;
  bool queried;  // the game was asked for the actors in range
};
void PrintTo(const MatingCase& c, std::ostream* os) { *os << c.label; }

// Each case runs twice, each time in a fresh session with the same configuration and world: once
// through the plugin library, once through the literal copy on the static copy's configuration.
class LiteralPluginTest : public SimTest {
 protected:
  void TearDown() override {
    tarnwick::ReplaceConfig(nullptr);
    SimTest::TearDown();
  }

  std::string PluginCull(const CullCase& c) { return PluginCull(c.config, {Creature(c)}); }
  std::string LiteralCull(const CullCase& c) { return LiteralCull(c.config, {Creature(c)}); }

  // The creatures begin play in order, then each meets `before_check`, then their checks run.
  std::string PluginCull(const std::string& config, const std::vector<CreatureCase>& creatures) {
    WriteConfig(config);
    if (!LoadPlugin()) return "not loaded: " + load_error();
    std::vector<APrimalDinoCharacter*> dinos;
    for (const CreatureCase& creature : creatures)
      dinos.push_back(SpawnAndBeginPlay(creature.spec));
    for (std::size_t i = 0; i < dinos.size(); ++i) creatures[i].before_check(game(), dinos[i]);
    Advance(kInterval);
    return Recorded(game().TakeActions());
  }

  // The literal hook's part as the benchmarks play it: a weak reference filled by the game and a
  // check scheduled on the literal timer, ticked once a second as the host ticks the plugin's.
  std::string LiteralCull(const std::string& config, const std::vector<CreatureCase>& creatures) {
    tarnwick::ReplaceConfig(nlohmann::json::parse(config));
    tw_bench::LiteralTimer timer;
    std::vector<APrimalDinoCharacter*> dinos;
    for (const CreatureCase& creature : creatures) {
      dinos.push_back(SpawnAndBeginPlay(creature.spec));
      TWeakObjectPtr<APrimalDinoCharacter> weak;
      Game::Call(Game::kWeakAssign, &weak, dinos.back());
      timer.Schedule(&tw_bench::LiteralCheckDino, tarnwick::config.value("IntervalToKill", 300),
                     weak);
    }
    for (std::size_t i = 0; i < dinos.size(); ++i) creatures[i].before_check(game(), dinos[i]);
    for (int i = 0; i < kInterval; ++i) {
      sim::ClockAdvance(1);
      timer.Update();
    }
    EXPECT_EQ(timer.Waiting(), 0u) << "the literal check did not run";
    return Recorded(game().TakeActions());
  }

  // What the game recorded of the mating, and whether it was asked for the actors in range.
  struct Mating {
    std::string recorded;
    bool queried = false;
  };

  Mating PluginMating(const MatingCase& c) {
    WriteConfig(c.config);
    if (!LoadPlugin()) return {"not loaded: " + load_error()};
    APrimalDinoCharacter* dino = c.world(game());
    game().Mate(dino, Father());
    return {Recorded(game().TakeActions()), game().queries() > 0};
  }

  Mating LiteralMating(const MatingCase& c) {
    tarnwick::ReplaceConfig(nlohmann::json::parse(c.config));
    APrimalDinoCharacter* dino = c.world(game());
    APrimalDinoCharacter* father = Father();
    if (!tw_bench::LiteralShouldRefuseMating(dino)) game().Mate(dino, father);
    return {Recorded(game().TakeActions()), game().queries() > 0};
  }

 private:
  static CreatureCase Creature(const CullCase& c) {
    sim::CreatureSpec spec = WildBaby("a");
    c.shape(spec);
    return {spec, c.before_check};
  }
  // An egg-layer far from everything the cases drop.
  APrimalDinoCharacter* Father() {
    sim::CreatureSpec spec = WildBaby("father");
    spec.lays_eggs = true;
    spec.location = {100000, 0, 0};
    return game().Spawn(spec);
  }
};

class LiteralCullTest : public LiteralPluginTest, public ::testing::WithParamInterface<CullCase> {};

// The literal check kills, removes or spares each creature exactly as the plugin does.
TEST_P(LiteralCullTest, ActsAsThePluginDoes) {
  const CullCase& c = GetParam();
  const std::string plugin = PluginCull(c);
  EXPECT_EQ(plugin, c.expected) << "the plugin";
  RestartSession();
  EXPECT_EQ(LiteralCull(c), plugin) << "the literal copy";
}

auto NoChange = [](sim::CreatureSpec&) {};
auto Untouched = [](sim::Game&, APrimalDinoCharacter*) {};
auto Adult = [](sim::CreatureSpec& s) { s.baby = false; };
auto Team(std::int32_t team) {
  return [team](sim::CreatureSpec& s) { s.team = team; };
}
auto ClassPath(std::optional<std::u16string> path) {
  return [path](sim::CreatureSpec& s) { s.class_path = path; };
}
std::string Ignore(const std::vector<std::string>& entries) {
  nlohmann::json list = entries;
  return "\"IgnoreDinos\": " + list.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Creatures, LiteralCullTest,
    ::testing::Values(
        CullCase{"WildBaby", Cull(""), NoChange, Untouched, "destroyed a"},
        CullCase{"GoneBeforeItsCheck", Cull(""), NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.DestroyActor(d); }, "nothing"},
        CullCase{"DeadBeforeItsCheck", Cull(""), NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.Kill(d); }, "nothing"},
        CullCase{"AdultByDefault", Cull(""), Adult, Untouched, "nothing"},
        CullCase{"AdultWithKillEvenIfAdultOff", Cull(R"("KillEvenIfAdultDino": false)"), Adult,
                 Untouched, "nothing"},
        CullCase{"AdultWithKillEvenIfAdultOn", Cull(R"("KillEvenIfAdultDino": true)"), Adult,
                 Untouched, "destroyed a"},
        CullCase{"BabyWithKillEvenIfAdultOn", Cull(R"("KillEvenIfAdultDino": true)"), NoChange,
                 Untouched, "destroyed a"},
        CullCase{"GrewUpBeforeItsCheck", Cull(""), NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.SetBaby(d, false); }, "nothing"},
        CullCase{"TeamOneMore", Cull(""), Team(2000000001), Untouched, "nothing"},
        CullCase{"TeamOneLess", Cull(""), Team(1999999999), Untouched, "nothing"},
        CullCase{"AdultOfAnotherTeamWithKillEvenIfAdultOn", Cull(R"("KillEvenIfAdultDino": true)"),
                 [](sim::CreatureSpec& s) {
                   s.baby = false;
                   s.team = 7;
                 },
                 Untouched, "nothing"},
        CullCase{"Ignored", Cull(Ignore({"Blueprint'/Game/Other.Other'", kDodoPath})), NoChange,
                 Untouched, "nothing"},
        CullCase{"NotIgnored", Cull(Ignore({"Blueprint'/Game/Other.Other'"})), NoChange, Untouched,
                 "destroyed a"},
        CullCase{
            "IgnoredInAnotherCase",
            Cull(Ignore(
                {"blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'"})),
            NoChange, Untouched, "destroyed a"},
        CullCase{"IgnoredWithABlank", Cull(Ignore({std::string(kDodoPath) + " "})), NoChange,
                 Untouched, "destroyed a"},
        CullCase{"IgnoredOutsideAscii",
                 Cull(Ignore({"Blueprint'/Game/Caf\xC3\xA9/R\xF0\x9F\xA6\x96'"})),
                 ClassPath(u"/Game/Caf\u00E9/R\U0001F996_C"), Untouched, "nothing"},
        CullCase{"ShortClassPathIgnored", Cull(Ignore({"Blueprint''"})), ClassPath(u"_C"),
                 Untouched, "nothing"},
        CullCase{"NoClass", Cull(Ignore({"Blueprint''"})), ClassPath(std::nullopt), Untouched,
                 "destroyed a"},
        CullCase{"NoClassMatchesTheEmptyEntry", Cull(Ignore({""})), ClassPath(std::nullopt),
                 Untouched, "nothing"},
        CullCase{"KillInsteadOfDestroyOff", Cull(R"("KillInsteadOfDestroy": false)"), NoChange,
                 Untouched, "destroyed a"},
        CullCase{"KillInsteadOfDestroyOn", Cull(R"("KillInsteadOfDestroy": true)"), NoChange,
                 Untouched, "killed a"},
        CullCase{"AdultKilledWithBothOn",
                 Cull(R"("KillEvenIfAdultDino": true, "KillInsteadOfDestroy": true)"), Adult,
                 Untouched, "killed a"}),
    [](const auto& info) { return std::string(info.param.label); });

class LiteralMatingTest : public LiteralPluginTest,
                          public ::testing::WithParamInterface<MatingCase> {};

// The literal gate lets the same matings proceed as the plugin, and asks the game for the actors
// in range in the same cases.
TEST_P(LiteralMatingTest, DecidesAsThePluginDoes) {
  const MatingCase& c = GetParam();
  const Mating plugin = PluginMating(c);
  EXPECT_EQ(plugin.recorded, c.expected) << "the plugin";
  EXPECT_EQ(plugin.queried, c.queried) << "the plugin";
  RestartSession();
  const Mating literal = LiteralMating(c);
  EXPECT_EQ(literal.recorded, plugin.recorded) << "the literal copy";
  EXPECT_EQ(literal.queried, plugin.queried) << "the literal copy";
}

sim::DroppedItemSpec Egg(float x) {
  sim::DroppedItemSpec spec;
  spec.name = "egg";
  spec.location = {x, 0, 0};
  spec.hatches = kRaptor;
  return spec;
}

// What lies around the egg-laying "mother" at the origin, set up before she is spawned; the
// shapes of the dropped items are applied to an egg that would count.
struct Around {
  std::vector<std::function<void(sim::DroppedItemSpec&)>> items = {};
  int null_elements = 0;
  bool creatures_in_queries = false;
  bool lays_eggs = true;
  std::function<void(sim::Game&, APrimalDinoCharacter*)> then = Untouched;
};

auto Mother(Around around) {
  return [around](sim::Game& g) -> APrimalDinoCharacter* {
    for (const auto& shape : around.items) {
      sim::DroppedItemSpec spec = Egg(50);
      shape(spec);
      g.Drop(spec);
    }
    g.set_null_elements_in_queries(around.null_elements);
    g.set_creatures_in_queries(around.creatures_in_queries);
    sim::CreatureSpec spec = WildBaby("mother");
    spec.lays_eggs = around.lays_eggs;
    APrimalDinoCharacter* mother = g.Spawn(spec);
    around.then(g, mother);
    return mother;
  };
}

auto Counted = [](sim::DroppedItemSpec&) {};
auto OtherSpecies = [](sim::DroppedItemSpec& s) { s.hatches = u"/Game/Other/Dodo.Dodo_C"; };
auto WithoutItem = [](sim::DroppedItemSpec& s) { s.has_item = false; };
auto NotAnEgg = [](sim::DroppedItemSpec& s) { s.egg = false; };
auto HatchesNothing = [](sim::DroppedItemSpec& s) { s.hatches.reset(); };
auto At(float x) {
  return [x](sim::DroppedItemSpec& s) { s.location = {x, 0, 0}; };
}

const std::string kMax1 = Gate("true", "1", "500");
const char* const kMated = "mated mother father";
const char* const kRefused = "nothing";

INSTANTIATE_TEST_SUITE_P(
    Matings, LiteralMatingTest,
    ::testing::Values(
        MatingCase{"NullCreature", kMax1,
                   [](sim::Game& g) -> APrimalDinoCharacter* {
                     g.Drop(Egg(0));
                     return nullptr;
                   },
                   "mated  father", false},
        MatingCase{"NoEggClass", kMax1, Mother({.items = {Counted}, .lays_eggs = false}), kMated,
                   false},
        MatingCase{"GateOff", Gate("false", "1", "500"), Mother({.items = {Counted}}), kMated,
                   false},
        MatingCase{"NoGroup", "{}", Mother({.items = {Counted}}), kMated, false},
        MatingCase{"MaxMinusOne", Gate("true", "-1", "500"), Mother({.items = {Counted}}), kMated,
                   false},
        MatingCase{"RangeZero", Gate("true", "1", "0"), Mother({.items = {Counted}}), kMated,
                   false},
        MatingCase{"RangeNegative", Gate("true", "1", "-10.5"), Mother({.items = {Counted}}),
                   kMated, false},
        MatingCase{"NullRootComponent", kMax1,
                   Mother({.items = {Counted},
                           .then = [](sim::Game& g,
                                      APrimalDinoCharacter* d) { g.RemoveRootComponent(d); }}),
                   kMated, false},
        MatingCase{"CountedEgg", kMax1, Mother({.items = {Counted}}), kRefused, true},
        MatingCase{"EggOfAnotherSpecies", kMax1, Mother({.items = {OtherSpecies}}), kRefused, true},
        MatingCase{"EggAtTheRange", kMax1, Mother({.items = {At(500)}}), kRefused, true},
        MatingCase{"EggOutOfRange", kMax1, Mother({.items = {At(501)}}), kMated, true},
        MatingCase{"DroppedItemWithoutItem", kMax1, Mother({.items = {WithoutItem}}), kMated, true},
        MatingCase{"ItemThatIsNotAnEgg", kMax1, Mother({.items = {NotAnEgg}}), kMated, true},
        MatingCase{"EggThatHatchesNothing", kMax1, Mother({.items = {HatchesNothing}}), kMated,
                   true},
        MatingCase{"NullElements", kMax1, Mother({.null_elements = 3}), kMated, true},
        MatingCase{"CreaturesAreNotEggs", kMax1, Mother({.creatures_in_queries = true}), kMated,
                   true},
        MatingCase{"MaxZeroWithAnyElement", Gate("true", "0", "500"), Mother({.items = {NotAnEgg}}),
                   kRefused, true},
        MatingCase{"MaxZeroWithANullElement", Gate("true", "0", "500"),
                   Mother({.null_elements = 1}), kRefused, true},
        MatingCase{"MaxZeroWithNothing", Gate("true", "0", "500"), Mother({}), kMated, true},
        MatingCase{"MaxMinusTwoWithAnyElement", Gate("true", "-2", "500"),
                   Mother({.items = {WithoutItem}}), kRefused, true},
        MatingCase{"MaxMinusTwoWithNothing", Gate("true", "-2", "500"), Mother({}), kMated, true},
        MatingCase{"LimitReached", Gate("true", "3", "500"),
                   Mother({.items = {Counted, NotAnEgg, Counted, HatchesNothing, OtherSpecies},
                           .null_elements = 2,
                           .creatures_in_queries = true}),
                   kRefused, true},
        MatingCase{"OneShortOfTheLimit", Gate("true", "3", "500"),
                   Mother({.items = {Counted, NotAnEgg, WithoutItem, HatchesNothing, Counted},
                           .null_elements = 2,
                           .creatures_in_queries = true}),
                   kMated, true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Every setting declared for the plugin through both, whether or not a case above names it:
// each value of its type in turn, the other settings as in a config that culls and gates. A
// setting the literal copy ignores makes the two differ here for any value that changes what the
// plugin does to these creatures or to this mating.

struct SettingCase {
  std::string label;
  std::string config;
};
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.config; }

constexpr const char* kOtherPath = "Blueprint'/Game/Other/Other.Other'";

template <class T>
std::vector<nlohmann::json> ValuesOf(const tarnwick::Setting<T>&) {
  if constexpr (std::is_same_v<T, bool>) {
    return {false, true};
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return {-1, 0, 1, 2};
  } else if constexpr (std::is_same_v<T, float>) {
    return {-1.0, 0.0, 100.0, 500.0};
  } else {
    return {nlohmann::json::array(), nlohmann::json::array({kDodoPath}),
            nlohmann::json::array({kOtherPath})};
  }
}

std::vector<SettingCase> EverySettingsValues() {
  const auto base = nlohmann::json::parse(R"({"IntervalToKill": 1, "DroppedEggs":
      {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 1, "CheckForEggsRange": 100}})");
  std::vector<SettingCase> cases;
  tarnwick::ForEachSetting([&](const auto& setting) {
    int index = 0;
    for (const nlohmann::json& value : ValuesOf(setting)) {
      nlohmann::json config = base;
      (setting.group ? config[setting.group][setting.key] : config[setting.key]) = value;
      cases.push_back({std::string(setting.key) + std::to_string(index++), config.dump()});
    }
  });
  return cases;
}

// Wild babies of two classes, a wild adult and a tamed baby.
std::vector<CreatureCase> SettingCreatures() {
  std::vector<CreatureCase> creatures;
  for (const char* name : {"baby", "other", "adult", "tamed"}) {
    sim::CreatureSpec spec = WildBaby(name);
    if (name == std::string("other")) spec.class_path = u"/Game/Other/Other.Other_C";
    if (name == std::string("adult")) spec.baby = false;
    if (name == std::string("tamed")) spec.team = 7;
    creatures.push_back({spec, Untouched});
  }
  return creatures;
}

class LiteralSettingTest : public LiteralPluginTest,
                           public ::testing::WithParamInterface<SettingCase> {};

TEST_P(LiteralSettingTest, EachValueDecidesAsThePluginDoes) {
  const std::string& config = GetParam().config;
  const std::string plugin = PluginCull(config, SettingCreatures());
  RestartSession();
  EXPECT_EQ(LiteralCull(config, SettingCreatures()), plugin) << "the literal copy";
  // A counted egg in the base config's range and one beyond it.
  const MatingCase mating{"", config, Mother({.items = {Counted, At(300)}}), "", false};
  RestartSession();
  const Mating plugin_mating = PluginMating(mating);
  RestartSession();
  const Mating literal = LiteralMating(mating);
  EXPECT_EQ(literal.recorded, plugin_mating.recorded) << "the literal copy";
  EXPECT_EQ(literal.queried, plugin_mating.queried) << "the literal copy";
}

INSTANTIATE_TEST_SUITE_P(Settings, LiteralSettingTest, ::testing::ValuesIn(EverySettingsValues()),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace tw_test
