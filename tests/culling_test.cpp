// Culling on the real plugin library: the BeginPlay detour schedules one check per creature, and
// the check kills or removes exactly the creatures that pass every test, in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/clock.h"
#include "src/host/game_members.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char16_t* kDodo =
    u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
constexpr const char* kDodoPath =
    "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'";

struct CullCase {
  const char* label;
  std::string config;
  std::function<void(sim::CreatureSpec&)> shape;  // the creature as it begins play
  std::function<void(sim::Game&, APrimalDinoCharacter*)> before_check;
  const char* expected_state;  // alive / dead / destroyed, once the check has run
  // The plugin's log, each line from "[Tarnwick]" on. Culling itself is never logged: only a bad
  // setting is, once at load and again where a check reads it.
  std::vector<std::string> log = {};
};
void PrintTo(const CullCase& c, std::ostream* os) { *os << c.label; }

std::string IgnoreOnly(const std::string& entry) {
  return R"({"IntervalToKill": 10, "IgnoreDinos": [")" + entry + R"("]})";
}
auto ClassPath(std::u16string path) {
  return [path](sim::CreatureSpec& s) { s.class_path = path; };
}
auto NoChange = [](sim::CreatureSpec&) {};
auto Untouched = [](sim::Game&, APrimalDinoCharacter*) {};

class CullTableTest : public SimTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CullTableTest, ActsOnlyOnCreaturesThatPassEveryTest) {
  const CullCase& c = GetParam();
  WriteConfig(c.config);
  ASSERT_TRUE(LoadPlugin()) << load_error();
  sim::CreatureSpec spec = WildBaby("subject");
  spec.class_path = kDodo;
  c.shape(spec);
  APrimalDinoCharacter* dino = SpawnAndBeginPlay(spec);
  Advance(9);
  EXPECT_STREQ(sim::Game::StateOf(dino), "alive") << "checked before its interval";
  c.before_check(game(), dino);
  const std::string before = sim::Game::StateOf(dino);
  Advance(1);
  EXPECT_EQ(sim::Game::StateOf(dino), std::string(c.expected_state));
  // A check that does not act leaves the creature as it was; one that acts does so once.
  std::size_t acts = 0;
  for (const auto& action : game().actions()) {
    if (action.kind == sim::GameAction::kSuicide || action.kind == sim::GameAction::kDestroy)
      ++acts;
  }
  EXPECT_EQ(acts, before == c.expected_state ? 0u : 1u);
  std::vector<std::string> log;
  for (const std::string& line : PluginLogLines())
    log.push_back(line.substr(line.find("[Tarnwick]")));
  EXPECT_EQ(log, c.log);
}

const std::string kTen = R"({"IntervalToKill": 10})";

// A config with a bad value loads, says so in one line, and each check that reads the value drops
// out there with a line of its own, sparing the creature; a check that stops before the read
// (a dead, tamed or ignored creature) writes nothing.
std::string Critical(const std::string& message) { return "[Tarnwick][critical] " + message; }
std::string AtLoad(const std::string& problem) {
  return Critical("Config problems at load (fix the file and run tw.reload): " + problem);
}
std::string Dropped(const std::string& problem) {
  return Critical("A scheduled check failed and was dropped: " + problem);
}
const std::string kAdultFlagNumber = R"({"IntervalToKill": 10, "KillEvenIfAdultDino": 1})";
const char* const kAdultFlagProblem = "KillEvenIfAdultDino: type must be boolean, but is number";
const std::string kIgnoreString = R"({"IntervalToKill": 10, "IgnoreDinos": "Dodo"})";
const char* const kIgnoreProblem = "IgnoreDinos: type must be array, but is string";
const char* const kDestroyProblem = "KillInsteadOfDestroy: type must be boolean, but is string";

INSTANTIATE_TEST_SUITE_P(
    Creatures, CullTableTest,
    ::testing::Values(
        CullCase{"WildBabyIsRemoved", kTen, NoChange, Untouched, "destroyed"},
        CullCase{"GoneBeforeItsCheck", kTen, NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.DestroyActor(d); }, "destroyed"},
        CullCase{"DeadBabyIsLeftAlone", kTen, NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.Kill(d); }, "dead"},
        CullCase{"AdultSparedByDefault", kTen, [](auto& s) { s.baby = false; }, Untouched, "alive"},
        CullCase{"AdultSparedWhenFalse", R"({"IntervalToKill": 10, "KillEvenIfAdultDino": false})",
                 [](auto& s) { s.baby = false; }, Untouched, "alive"},
        CullCase{"AdultCulledWhenTrue", R"({"IntervalToKill": 10, "KillEvenIfAdultDino": true})",
                 [](auto& s) { s.baby = false; }, Untouched, "destroyed"},
        CullCase{"GrewUpBeforeItsCheck", kTen, NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.SetBaby(d, false); }, "alive"},
        CullCase{"TeamOneMore", kTen, [](auto& s) { s.team = 2000000001; }, Untouched, "alive"},
        CullCase{"TeamOneLess", kTen, [](auto& s) { s.team = 1999999999; }, Untouched, "alive"},
        CullCase{"TamedBeforeItsCheck", kTen, NoChange,
                 [](sim::Game&, APrimalDinoCharacter* d) { d->TargetingTeam = 123456; }, "alive"},
        CullCase{"IgnoredExactly", IgnoreOnly(kDodoPath), NoChange, Untouched, "alive"},
        CullCase{"IgnoreInOtherCase",
                 IgnoreOnly(
                     "blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'"),
                 NoChange, Untouched, "destroyed"},
        CullCase{"IgnoreWithBlank", IgnoreOnly(std::string(kDodoPath) + " "), NoChange, Untouched,
                 "destroyed"},
        CullCase{"IgnoreWithoutQuotes",
                 IgnoreOnly("/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP"),
                 NoChange, Untouched, "destroyed"},
        CullCase{"IgnoreTheClassPath",
                 IgnoreOnly("/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C"),
                 NoChange, Untouched, "destroyed"},
        CullCase{"EmptyClassPath", IgnoreOnly("Blueprint''"), ClassPath(u""), Untouched, "alive"},
        CullCase{"OneCharacterClassPath", IgnoreOnly("Blueprint''"), ClassPath(u"x"), Untouched,
                 "alive"},
        CullCase{"TwoCharacterClassPath", IgnoreOnly("Blueprint''"), ClassPath(u"_C"), Untouched,
                 "alive"},
        CullCase{"ThreeCharacterClassPath", IgnoreOnly("Blueprint'a'"), ClassPath(u"a_C"),
                 Untouched, "alive"},
        CullCase{"NonAsciiClassPath", IgnoreOnly("Blueprint'/Game/Caf\xC3\xA9/R\xF0\x9F\xA6\x96'"),
                 ClassPath(u"/Game/Caf\u00E9/R\U0001F996_C"), Untouched, "alive"},
        CullCase{"NoClassMatchesOnlyEmpty", IgnoreOnly(""), [](auto& s) { s.class_path.reset(); },
                 Untouched, "alive"},
        CullCase{"NoClassIsNotTheEmptyPath", IgnoreOnly("Blueprint''"),
                 [](auto& s) { s.class_path.reset(); }, Untouched, "destroyed"},
        CullCase{"EmptyIgnoreListSparesNone", R"({"IntervalToKill": 10, "IgnoreDinos": []})",
                 NoChange, Untouched, "destroyed"},
        CullCase{"DestroyWhenFalse", R"({"IntervalToKill": 10, "KillInsteadOfDestroy": false})",
                 NoChange, Untouched, "destroyed"},
        CullCase{"KillWhenTrue", R"({"IntervalToKill": 10, "KillInsteadOfDestroy": true})",
                 NoChange, Untouched, "dead"},
        CullCase{"IntervalNotANumber",
                 R"({"IntervalToKill": "10"})",
                 NoChange,
                 Untouched,
                 "alive",
                 {AtLoad("IntervalToKill: type must be number, but is string"),
                  Critical("BeginPlay: no cull check scheduled: IntervalToKill: type must be "
                           "number, but is string")}},
        CullCase{"AdultFlagNotABoolean",
                 kAdultFlagNumber,
                 NoChange,
                 Untouched,
                 "alive",
                 {AtLoad(kAdultFlagProblem), Dropped(kAdultFlagProblem)}},
        CullCase{"DeadBeforeTheAdultFlagIsRead",
                 kAdultFlagNumber,
                 NoChange,
                 [](sim::Game& g, APrimalDinoCharacter* d) { g.Kill(d); },
                 "dead",
                 {AtLoad(kAdultFlagProblem)}},
        CullCase{"IgnoreListNotAList",
                 kIgnoreString,
                 NoChange,
                 Untouched,
                 "alive",
                 {AtLoad(kIgnoreProblem), Dropped(kIgnoreProblem)}},
        CullCase{"TamedBeforeTheIgnoreListIsRead",
                 kIgnoreString,
                 [](auto& s) { s.team = 123456; },
                 Untouched,
                 "alive",
                 {AtLoad(kIgnoreProblem)}},
        CullCase{"DestroyFlagNotABoolean",
                 R"({"IntervalToKill": 10, "KillInsteadOfDestroy": "no"})",
                 NoChange,
                 Untouched,
                 "alive",
                 {AtLoad(kDestroyProblem), Dropped(kDestroyProblem)}},
        CullCase{"IgnoredBeforeTheDestroyFlagIsRead",
                 std::string(R"({"IntervalToKill": 10, "KillInsteadOfDestroy": "no", )") +
                     R"("IgnoreDinos": [")" + kDodoPath + R"("]})",
                 NoChange,
                 Untouched,
                 "alive",
                 {AtLoad(kDestroyProblem)}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- What one check asks the host: every member it uses is looked up by name at each use, so
// three checks in one tick look each one up three times as often as one check would. A member
// looked up once and kept (by the plugin, or by a layer under it) shows as fewer.

namespace Game = tarnwick::game;
using Lookups = std::map<std::string, std::uint64_t>;

struct LookupCase {
  const char* label;
  std::string config;
  std::function<void(sim::CreatureSpec&)> shape;
  std::function<void(sim::Game&, APrimalDinoCharacter*)> before_check;
  Lookups per_check;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.label; }

std::string Name(std::string_view name) { return std::string(name); }

// The lookups of a check that gets as far as the creature's team.
Lookups UpToTheTeam() {
  return {{Name(Game::kWeakGet.name), 1},
          {Name(Game::kIsDead.name), 1},
          {Name(Game::kIsBaby.name), 1},
          {Name(Game::kTargetingTeam.name), 1}};
}
// ... and on to the blueprint path: the class, its path (the simulated game makes it through the
// same allocator lookups, the check frees it), and the path the check builds from it and frees.
Lookups UpToTheIgnoreTest() {
  Lookups lookups = UpToTheTeam();
  lookups[Name(Game::kClass.name)] = 1;
  lookups[Name(Game::kClassToStringReference.name)] = 1;
  lookups[Name(Game::kMalloc.name)] = 2;
  lookups[Name(Game::kFree.name)] = 2;
  return lookups;
}
Lookups With(Lookups lookups, std::string_view name, std::uint64_t count) {
  if (count == 0) {
    lookups.erase(Name(name));
  } else {
    lookups[Name(name)] = count;
  }
  return lookups;
}

class CullLookupTest : public SimTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CullLookupTest, EveryCheckLooksUpEachMemberItUses) {
  const LookupCase& c = GetParam();
  constexpr std::uint64_t kChecks = 3;
  WriteConfig(c.config);
  ASSERT_TRUE(LoadPlugin()) << load_error();
  std::vector<APrimalDinoCharacter*> dinos;
  for (std::uint64_t i = 0; i < kChecks; ++i) {
    sim::CreatureSpec spec = WildBaby("subject" + std::to_string(i));
    spec.class_path = kDodo;
    c.shape(spec);
    dinos.push_back(SpawnAndBeginPlay(spec));
  }
  Advance(9);
  for (APrimalDinoCharacter* dino : dinos) c.before_check(game(), dino);
  const Lookups before = game().members().LookupsByName();
  Advance(1);
  Lookups looked_up;
  for (const auto& [name, count] : game().members().LookupsByName()) {
    const auto it = before.find(name);
    const std::uint64_t more = count - (it == before.end() ? 0 : it->second);
    if (more > 0) looked_up[name] = more;
  }
  Lookups expected;
  for (const auto& [name, count] : c.per_check) expected[name] = count * kChecks;
  EXPECT_EQ(looked_up, expected);
}

const std::string kKillAdults = R"({"IntervalToKill": 10, "KillEvenIfAdultDino": true})";
auto Adult = [](sim::CreatureSpec& s) { s.baby = false; };
auto Tamed = [](sim::CreatureSpec& s) { s.team = 51234; };

INSTANTIATE_TEST_SUITE_P(
    Checks, CullLookupTest,
    ::testing::Values(
        LookupCase{"Baby", kTen, NoChange, Untouched,
                   With(UpToTheIgnoreTest(), Game::kDestroy.name, 1)},
        LookupCase{"AdultWithKillEvenIfAdultDino", kKillAdults, Adult, Untouched,
                   With(With(UpToTheIgnoreTest(), Game::kDestroy.name, 1), Game::kIsBaby.name, 0)},
        LookupCase{"Dead",
                   kTen,
                   NoChange,
                   [](sim::Game& g, APrimalDinoCharacter* d) { g.Kill(d); },
                   {{Name(Game::kWeakGet.name), 1}, {Name(Game::kIsDead.name), 1}}},
        LookupCase{"Tamed", kTen, Tamed, Untouched, UpToTheTeam()},
        LookupCase{"Ignored", IgnoreOnly(kDodoPath), NoChange, Untouched, UpToTheIgnoreTest()}),
    [](const auto& info) { return std::string(info.param.label); });

class CullingTest : public SimTest {};

// Each check reads the settings of the document in force when it runs: reloads between checks
// change which creatures are spared by IgnoreDinos, whether adults are culled and whether culled
// creatures are killed or removed, from the next check on.
TEST_F(CullingTest, EachCheckReadsTheSettingsInForceWhenItRuns) {
  struct Step {
    std::string config;
    const char* baby_after;
    const char* adult_after;
  };
  const std::string ignore_dodo = std::string(R"("IgnoreDinos": [")") + kDodoPath + R"("])";
  const Step steps[] = {
      {"{\"IntervalToKill\": 10, " + ignore_dodo + "}", "alive", "alive"},
      {R"({"IntervalToKill": 10, "IgnoreDinos": [], "KillEvenIfAdultDino": true,)"
       R"( "KillInsteadOfDestroy": true})",
       "dead", "dead"},
      {"{\"IntervalToKill\": 10, \"KillEvenIfAdultDino\": true, " + ignore_dodo + "}", "alive",
       "alive"},
      {R"({"IntervalToKill": 10})", "destroyed", "alive"},
  };
  WriteConfig(steps[0].config);
  ASSERT_TRUE(LoadPlugin()) << load_error();
  int round = 0;
  for (const Step& step : steps) {
    WriteConfig(step.config);
    host().commands().Console(nullptr, "tw.reload");
    sim::CreatureSpec baby = WildBaby("baby" + std::to_string(round));
    baby.class_path = kDodo;
    sim::CreatureSpec adult = baby;
    adult.name = "adult" + std::to_string(round++);
    adult.baby = false;
    APrimalDinoCharacter* baby_dino = SpawnAndBeginPlay(baby);
    APrimalDinoCharacter* adult_dino = SpawnAndBeginPlay(adult);
    Advance(10);
    EXPECT_STREQ(sim::Game::StateOf(baby_dino), step.baby_after) << step.config;
    EXPECT_STREQ(sim::Game::StateOf(adult_dino), step.adult_after) << step.config;
  }
}

// The default interval is 300 s; zero and negative intervals make the check due at the next tick.
TEST_F(CullingTest, IntervalDecidesWhenTheCheckRuns) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* dino = SpawnAndBeginPlay(WildBaby("default"));
  Advance(299);
  EXPECT_STREQ(sim::Game::StateOf(dino), "alive");
  Advance(1);
  EXPECT_STREQ(sim::Game::StateOf(dino), "destroyed");

  for (const char* config : {R"({"IntervalToKill": 0})", R"({"IntervalToKill": -5})"}) {
    WriteConfig(config);
    host().commands().Console(nullptr, "tw.reload");
    APrimalDinoCharacter* now = SpawnAndBeginPlay(WildBaby(config));
    Tick();
    EXPECT_STREQ(sim::Game::StateOf(now), "destroyed") << config;
  }
}

// A reload between BeginPlay and the check: the check runs at the old interval with the new
// settings.
TEST_F(CullingTest, ReloadChangesSettingsButNotAWaitingChecksTime) {
  WriteConfig(R"({"IntervalToKill": 20})");
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* early = SpawnAndBeginPlay(WildBaby("early"));
  WriteConfig(R"({"IntervalToKill": 5, "KillInsteadOfDestroy": true})");
  host().commands().Console(nullptr, "tw.reload");
  APrimalDinoCharacter* late = SpawnAndBeginPlay(WildBaby("late"));
  Advance(5);
  EXPECT_STREQ(sim::Game::StateOf(late), "dead");
  EXPECT_STREQ(sim::Game::StateOf(early), "alive");
  Advance(15);
  EXPECT_STREQ(sim::Game::StateOf(early), "dead") << "new KillInsteadOfDestroy, old interval";
}

// Reloads that shorten and lengthen the interval make later creatures due before earlier ones;
// when one tick finds them all due (the clock jumped), their checks still run in the order the
// creatures began play, not in the order of their due times.
TEST_F(CullingTest, ChecksDueInOneTickRunInTheOrderCreaturesBeganPlay) {
  WriteConfig(R"({"IntervalToKill": 20})");
  ASSERT_TRUE(LoadPlugin());
  const char* intervals[] = {"20", "5", "20", "1", "5", "0"};
  std::vector<std::string> began;
  for (int i = 0; i < 6; ++i) {
    WriteConfig(std::string(R"({"IntervalToKill": )") + intervals[i] + "}");
    host().commands().Console(nullptr, "tw.reload");
    began.push_back("c" + std::to_string(i) + "-" + intervals[i]);
    SpawnAndBeginPlay(WildBaby(began.back()));
  }
  game().TakeActions();
  sim::ClockAdvance(30);
  Tick();
  std::vector<std::string> removed;
  for (const auto& action : game().actions()) {
    if (action.kind == sim::GameAction::kDestroy) removed.push_back(action.subject);
  }
  EXPECT_EQ(removed, began);
}

// Every BeginPlay schedules its own check; the second finds the creature gone and does nothing.
TEST_F(CullingTest, BeginPlayTwiceGivesTwoChecksAndOneAction) {
  WriteConfig(R"({"IntervalToKill": 3})");
  ASSERT_TRUE(LoadPlugin());
  APrimalDinoCharacter* dino = SpawnAndBeginPlay(WildBaby("twice"));
  Advance(1);
  game().BeginPlay(dino);
  Advance(5);
  std::vector<sim::GameAction::Kind> kinds;
  for (const auto& action : game().actions()) kinds.push_back(action.kind);
  EXPECT_THAT(kinds, ElementsAre(sim::GameAction::kBeginPlayRan, sim::GameAction::kBeginPlayRan,
                                 sim::GameAction::kDestroy));
}

// A null creature: the game's BeginPlay still runs with it, and nothing is scheduled (the
// scheduler is not even created).
TEST_F(CullingTest, NullCreatureStillRunsTheGamesBeginPlay) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  game().BeginPlay(nullptr);
  ASSERT_EQ(game().actions().size(), 1u);
  EXPECT_EQ(game().actions()[0].kind, sim::GameAction::kBeginPlayRan);
  EXPECT_EQ(game().actions()[0].subject, "");
  EXPECT_THAT(host().commands().TimerIds(), IsEmpty());
}

// The process-wide scheduler: a creation that fails (here the game has no memory for the timer's
// id) is abandoned, that creature gets no check and the failure is logged; the next creature
// creates the scheduler and is checked.
TEST_F(CullingTest, FailedSchedulerCreationIsRetriedByTheNextCreature) {
  WriteConfig(R"({"IntervalToKill": 2})");
  ASSERT_TRUE(LoadPlugin());
  game().allocator().FailAfter(0);
  APrimalDinoCharacter* first = SpawnAndBeginPlay(WildBaby("first"));
  game().allocator().FailAfter(-1);
  EXPECT_THAT(host().commands().TimerIds(), IsEmpty());
  ASSERT_EQ(PluginLogLines().size(), 1u);
  EXPECT_THAT(PluginLogLines()[0], ::testing::HasSubstr("BeginPlay: no cull check scheduled"));
  APrimalDinoCharacter* second = SpawnAndBeginPlay(WildBaby("second"));
  EXPECT_THAT(host().commands().TimerIds(), ElementsAre("TW.HelperTimer.Update"));
  Advance(2);
  EXPECT_STREQ(sim::Game::StateOf(first), "alive");
  EXPECT_STREQ(sim::Game::StateOf(second), "destroyed");
}

}  // namespace
}  // namespace tw_test
