// Faults injected into the game and the host under the real plugin: each game function, field and
// bit field the plugin uses fails in turn where the plugin uses it, the allocator runs dry, the
// host refuses registrations, and the clock jumps. The plugin must let nothing escape into the
// game or the host, log each failure once, keep every task it should keep, and leave the game's
// allocator balanced (the fixture's TearDown checks the account).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "sim/host/clock.h"
#include "src/host/game_members.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

namespace G = tarnwick::game;
using ::testing::HasSubstr;

constexpr int kInterval = 10;

std::string ConfigText(bool kill_instead_of_destroy) {
  return std::string(R"({"IntervalToKill": 10, "KillInsteadOfDestroy": )") +
         (kill_instead_of_destroy ? "true" : "false") +
         R"(, "DroppedEggs": {"LimitDroppedEggCount": true, "MaxDroppedEggsNearby": 2,
             "CheckForEggsRange": 500}})";
}

// Where the plugin meets the failing member.
enum class Phase {
  kHook,          // the BeginPlay detour, for the first creatures of the session
  kCheck,         // one creature's cull check among several due in the same tick
  kGate,          // the mating gate of an egg-layer with two eggs beside it
  kMating,        // the game's own DoMate, called through by the detour
  kConsoleReply,  // the chat reply to a console "tw.reload"
  kRconReply,     // the RCON reply to "tw.reload"
};

struct FaultCase {
  std::string_view member;
  Phase phase;
  bool kill_instead_of_destroy = false;
  int skip = 0;  // uses of the member that succeed before the failing one
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.member; }

// FMemory.Free is left out: it runs from destructors and must not throw, as the game's does not.
// FMemory.Realloc is declared but the plugin never calls it. The host's console and RCON
// dispatch each make one string for the command before the plugin runs, hence skip 1.
const FaultCase kCases[] = {
    {G::kBeginPlay.name, Phase::kHook},
    {G::kWeakAssign.name, Phase::kHook},
    {G::kMalloc.name, Phase::kHook},  // the timer's id, registered on first use
    {G::kWeakGet.name, Phase::kCheck},
    {G::kIsDead.name, Phase::kCheck},
    {G::kIsBaby.name, Phase::kCheck},
    {G::kTargetingTeam.name, Phase::kCheck},
    {G::kClass.name, Phase::kCheck},
    {G::kClassToStringReference.name, Phase::kCheck},
    {G::kMalloc.name, Phase::kCheck},  // the class path the game fills in
    {G::kSuicide.name, Phase::kCheck, true},
    {G::kDestroy.name, Phase::kCheck, false},
    {G::kBaseEggClass.name, Phase::kGate},
    {G::kRootComponent.name, Phase::kGate},
    {G::kRelativeLocation.name, Phase::kGate},
    {"GetAllActorsInRange", Phase::kGate},
    {G::kDroppedItemStaticClass.name, Phase::kGate},
    {G::kIsA.name, Phase::kGate},
    {G::kMyItem.name, Phase::kGate},
    {G::kIsEgg.name, Phase::kGate},
    {G::kEggDinoClassToSpawn.name, Phase::kGate},
    {G::kDoMate.name, Phase::kMating},
    {G::kClientServerChatDirectMessage.name, Phase::kConsoleReply},
    {G::kMalloc.name, Phase::kConsoleReply, false, 1},
    {G::kRconSendMessage.name, Phase::kRconReply},
    {G::kMalloc.name, Phase::kRconReply, false, 1},
};

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kHook:
      return "Hook";
    case Phase::kCheck:
      return "Check";
    case Phase::kGate:
      return "Gate";
    case Phase::kMating:
      return "Mating";
    case Phase::kConsoleReply:
      return "ConsoleReply";
    case Phase::kRconReply:
      return "RconReply";
  }
  return "?";
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string name =
      std::string(PhaseName(info.param.phase)) + "_" + std::string(info.param.member);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

bool Culled(const APrimalDinoCharacter* dino) {
  return std::string(sim::Game::StateOf(dino)) != "alive";
}

int Count(const std::vector<sim::GameAction>& actions, sim::GameAction::Kind kind) {
  return static_cast<int>(std::count_if(
      actions.begin(), actions.end(), [kind](const auto& action) { return action.kind == kind; }));
}

class FaultFixture : public SimTest {
 protected:
  void LoadWith(bool kill_instead_of_destroy) {
    WriteConfig(ConfigText(kill_instead_of_destroy));
    ASSERT_TRUE(LoadPlugin()) << load_error();
  }

  APrimalDinoCharacter* Begin(const std::string& name) {
    APrimalDinoCharacter* dino = game().Spawn(WildBaby(name));
    EXPECT_NO_THROW(game().BeginPlay(dino)) << "an exception reached the game";
    return dino;
  }

  // Host timer periods, each checked for an exception leaking into the host.
  void AdvanceSafely(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      sim::ClockAdvance(1);
      EXPECT_NO_THROW(Tick()) << "an exception reached the host";
    }
  }

  // An egg-layer with two eggs that would hatch beside it: the gate refuses its matings.
  APrimalDinoCharacter* EggLayerBesideEggs() {
    sim::CreatureSpec spec = WildBaby("mother");
    spec.baby = false;
    spec.team = 1;
    spec.lays_eggs = true;
    APrimalDinoCharacter* dino = game().Spawn(spec);
    for (const char* name : {"egg-1", "egg-2"}) {
      sim::DroppedItemSpec egg;
      egg.name = name;
      egg.location = FVector{50.0f, 0.0f, 0.0f};
      egg.hatches = u"/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C";
      game().Drop(egg);
    }
    return dino;
  }

  // Mates `dino` and says whether the game's DoMate ran.
  bool MateRan(APrimalDinoCharacter* dino) {
    game().TakeActions();
    EXPECT_NO_THROW(game().Mate(dino, nullptr)) << "an exception reached the game";
    return Count(game().TakeActions(), sim::GameAction::kMatingRan) == 1;
  }
};

class FaultTest : public FaultFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void Inject() {
    const FaultCase& c = GetParam();
    game().members().FailNext(std::string(c.member), 1, c.skip);
  }
};

TEST_P(FaultTest, ContainedLoggedOnceAndNothingElseLost) {
  const FaultCase& c = GetParam();
  LoadWith(c.kill_instead_of_destroy);
  AShooterPlayerController* admin = game().AddPlayer("admin", true);
  RCONClientConnection* connection = game().OpenRconConnection("rcon-1");
  std::string where;

  switch (c.phase) {
    case Phase::kHook: {
      Inject();
      APrimalDinoCharacter* failed = Begin("a");
      APrimalDinoCharacter* next = Begin("b");
      AdvanceSafely(kInterval);
      EXPECT_FALSE(Culled(failed)) << "a creature whose hook failed has no check";
      EXPECT_TRUE(Culled(next)) << "the creature after the failure lost its check";
      where = "BeginPlay";
      break;
    }
    case Phase::kCheck: {
      APrimalDinoCharacter* first = Begin("a");
      APrimalDinoCharacter* second = Begin("b");
      APrimalDinoCharacter* third = Begin("c");
      AdvanceSafely(kInterval - 1);
      Inject();
      AdvanceSafely(1);
      EXPECT_FALSE(Culled(first));
      EXPECT_TRUE(Culled(second)) << "a due check after the failed one did not run";
      EXPECT_TRUE(Culled(third)) << "a due check after the failed one did not run";
      AdvanceSafely(3 * kInterval);
      EXPECT_FALSE(Culled(first)) << "the failed check was retried";
      where = "dropped";
      break;
    }
    case Phase::kGate: {
      APrimalDinoCharacter* mother = EggLayerBesideEggs();
      Inject();
      EXPECT_TRUE(MateRan(mother)) << "a failed egg check lets the mating proceed";
      EXPECT_FALSE(MateRan(mother)) << "the gate stopped working after a failure";
      where = "DoMate";
      break;
    }
    case Phase::kMating: {
      sim::CreatureSpec spec = WildBaby("no-eggs");
      spec.team = 1;
      APrimalDinoCharacter* dino = game().Spawn(spec);
      Inject();
      EXPECT_FALSE(MateRan(dino));
      EXPECT_TRUE(MateRan(dino));
      where = "DoMate";
      break;
    }
    case Phase::kConsoleReply: {
      Inject();
      EXPECT_NO_THROW(host().commands().Console(admin, "tw.reload"));
      EXPECT_NO_THROW(host().commands().Console(admin, "tw.reload"));
      const auto chat = game().TakeChat();
      ASSERT_EQ(chat.size(), 2u);
      EXPECT_EQ(chat[0].text, "Tarnwick: Failed to reload config");
      EXPECT_EQ(chat[1].text, "Tarnwick: Reloaded config");
      where = "Failed to reload config";
      break;
    }
    case Phase::kRconReply: {
      Inject();
      EXPECT_NO_THROW(host().commands().Rcon(connection, 5, "tw.reload"));
      EXPECT_NO_THROW(host().commands().Rcon(connection, 6, "tw.reload"));
      const auto replies = game().TakeRconReplies();
      ASSERT_EQ(replies.size(), 2u);
      EXPECT_EQ(replies[0].id, 5);
      EXPECT_EQ(replies[0].body, "Tarnwick: Failed to reload config");
      EXPECT_EQ(replies[1].id, 6);
      EXPECT_EQ(replies[1].body, "Tarnwick: Reloaded config");
      where = "Failed to reload config";
      break;
    }
  }

  const auto lines = PluginLogLines();
  ASSERT_EQ(lines.size(), 1u) << "each failure is logged once: " << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], HasSubstr("[critical]"));
  EXPECT_THAT(lines[0], HasSubstr(where));
  EXPECT_THAT(lines[0], HasSubstr("injected fault in " + std::string(c.member)));
}

INSTANTIATE_TEST_SUITE_P(EachMember, FaultTest, ::testing::ValuesIn(kCases), CaseName);

// The allocator runs dry after n allocations, for every n up to what a whole session takes:
// load, creatures, a check, both reloads and a gated mating. Nothing escapes. Either memory comes
// back before the unload, and then the plugin works as before (new creatures are culled, reloads
// succeed, the gate refuses); or the plugin is unloaded while memory is still out, and even then
// it takes back everything it gave the host.
class AllocatorFaultTest : public FaultFixture {
 protected:
  // The host makes a string of the command line before it calls the handler. When that fails
  // for want of memory the host's dispatch throws, and then the plugin must not have run at all;
  // the handler itself lets nothing out.
  void Dispatch(const std::function<void()>& dispatch) {
    const std::size_t lines = PluginLogLines().size();
    const std::size_t chat = game().chat().size();
    const std::size_t replies = game().rcon_replies().size();
    try {
      dispatch();
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(PluginLogLines().size(), lines) << "the handler ran and let an error out";
      EXPECT_EQ(game().chat().size(), chat) << "the handler ran and let an error out";
      EXPECT_EQ(game().rcon_replies().size(), replies) << "the handler ran and let an error out";
    }
  }

  // Returns the allocations the session made before the unload.
  std::uint64_t RunSession(std::int64_t fail_after, bool unload_while_failing) {
    const std::uint64_t before = game().allocator().TotalAllocations();
    game().allocator().FailAfter(fail_after);
    WriteConfig(ConfigText(false));
    const bool loaded = LoadPlugin();
    AShooterPlayerController* admin = game().AddPlayer("admin", true);
    RCONClientConnection* connection = game().OpenRconConnection("rcon-1");
    Begin("a");
    Begin("b");
    AdvanceSafely(kInterval);
    Dispatch([&] { host().commands().Console(admin, "tw.reload"); });
    Dispatch([&] { host().commands().Rcon(connection, 1, "tw.reload"); });
    APrimalDinoCharacter* mother = EggLayerBesideEggs();
    MateRan(mother);
    const std::uint64_t used = game().allocator().TotalAllocations() - before;

    if (unload_while_failing) {
      UnloadPlugin();
      game().allocator().FailAfter(-1);
    } else {
      game().allocator().FailAfter(-1);
      if (loaded) {
        APrimalDinoCharacter* later = Begin("later");
        AdvanceSafely(kInterval);
        EXPECT_TRUE(Culled(later)) << "no cull check after the allocator recovered";
        game().TakeRconReplies();
        EXPECT_NO_THROW(host().commands().Rcon(connection, 2, "tw.reload"));
        const auto replies = game().TakeRconReplies();
        EXPECT_EQ(replies.size(), 1u);
        if (!replies.empty()) {
          EXPECT_EQ(replies[0].body, "Tarnwick: Reloaded config");
        }
        EXPECT_FALSE(MateRan(mother)) << "the gate stopped working";
      }
      UnloadPlugin();
    }
    if (!loaded) {
      EXPECT_THAT(load_error(), ::testing::Not(::testing::IsEmpty()));
    }
    RestartSession();  // the fixture's audit of this session, then a fresh one
    return used;
  }
};

TEST_F(AllocatorFaultTest, EveryAllocationFailsInTurn) {
  const std::uint64_t needed = RunSession(-1, false);
  ASSERT_GT(needed, 5u);
  RecordProperty("allocations_in_session", static_cast<int>(needed));
  for (std::uint64_t n = 0; n <= needed; ++n) {
    for (const bool unload_while_failing : {false, true}) {
      SCOPED_TRACE("allocations allowed: " + std::to_string(n) +
                   (unload_while_failing ? ", unloaded while failing" : ""));
      RunSession(static_cast<std::int64_t>(n), unload_while_failing);
      if (HasFailure()) return;
    }
  }
}

// The host refuses every registration: the plugin still loads (it does not look at the answers),
// its hooks work, nothing it asked for is left behind, and nothing escapes.
TEST_F(FaultFixture, HostRefusesRegistrations) {
  host().commands().set_refuse_registrations(true);
  LoadWith(false);
  EXPECT_TRUE(host().commands().empty());
  AShooterPlayerController* admin = game().AddPlayer("admin", true);
  EXPECT_EQ(host().commands().Console(admin, "tw.reload"), sim::Dispatch::kUnknown);
  Begin("a");
  AdvanceSafely(kInterval);
  EXPECT_FALSE(MateRan(EggLayerBesideEggs())) << "the gate needs no registration";
  EXPECT_THAT(host().commands().refusals(),
              ::testing::Contains(HasSubstr("TW.HelperTimer.Update")));
  UnloadPlugin();
  EXPECT_THAT(loader().leftovers(), ::testing::IsEmpty());
}

// One of the host's log sinks throws at every line (its log file keeps working): the plugin still
// loads, contains a bad setting, answers both reloads and culls, and each of its lines still
// reaches the log file. Once the sink works again, the plugin's lines reach it too.
TEST_F(FaultFixture, LogSinkThatThrowsStopsNothing) {
  host().recording().set_fail(true);
  WriteConfig(R"({"IntervalToKill": 10, "KillEvenIfAdultDino": 1})");
  ASSERT_TRUE(LoadPlugin()) << load_error();
  AShooterPlayerController* admin = game().AddPlayer("admin", true);
  APrimalDinoCharacter* spared = Begin("spared");
  AdvanceSafely(kInterval);
  EXPECT_FALSE(Culled(spared)) << "a check that read the bad setting acted";
  for (const char* file : {"{ not json", R"({"IntervalToKill": 10})"}) {
    WriteConfig(file);
    EXPECT_NO_THROW(host().commands().Console(admin, "tw.reload"))
        << "an exception reached the host";
  }
  std::vector<std::string> replies;
  for (const sim::ChatLine& line : game().TakeChat()) replies.push_back(line.text);
  EXPECT_THAT(replies, ::testing::ElementsAre("Tarnwick: Failed to reload config",
                                              "Tarnwick: Reloaded config"));
  APrimalDinoCharacter* culled = Begin("culled");
  AdvanceSafely(kInterval);
  EXPECT_TRUE(Culled(culled)) << "no cull check after the failed lines";
  EXPECT_THAT(LogLines(), ::testing::IsEmpty()) << "the sink that throws kept a line";
  const std::string file = LogFileOnDisk();
  for (const char* line :
       {"[Tarnwick][critical] Config problems at load (fix the file and run tw.reload): "
        "KillEvenIfAdultDino: type must be boolean, but is number",
        "[Tarnwick][critical] A scheduled check failed and was dropped: KillEvenIfAdultDino: type "
        "must be boolean, but is number",
        "[Tarnwick][critical] Failed to reload config!"}) {
    EXPECT_THAT(file, HasSubstr(line));
  }

  host().recording().set_fail(false);
  WriteConfig("{ not json");
  host().commands().Console(admin, "tw.reload");
  EXPECT_THAT(PluginLogLines(),
              ::testing::ElementsAre(HasSubstr("[Tarnwick][critical] Failed to reload config!")));
}

// The calendar clock jumps. Due times are calendar seconds: a jump back makes checks wait for the
// clock to come round again, a jump forward runs every waiting check once at the next tick.
TEST_F(FaultFixture, ClockJumpsBackThenForward) {
  LoadWith(false);
  APrimalDinoCharacter* dino = Begin("a");
  sim::ClockSet(kStartTime - 24 * 3600);
  AdvanceSafely(kInterval);
  EXPECT_FALSE(Culled(dino));
  sim::ClockSet(kStartTime + kInterval - 1);
  EXPECT_NO_THROW(Tick());
  EXPECT_FALSE(Culled(dino));
  AdvanceSafely(1);
  EXPECT_TRUE(Culled(dino));
}

TEST_F(FaultFixture, ClockJumpsYearsAheadRunsEachWaitingCheckOnce) {
  LoadWith(false);
  std::vector<APrimalDinoCharacter*> dinos;
  for (const char* name : {"a", "b", "c", "d"}) dinos.push_back(Begin(name));
  sim::ClockSet(kStartTime + 10LL * 365 * 24 * 3600);
  game().TakeActions();
  EXPECT_NO_THROW(Tick());
  EXPECT_NO_THROW(Tick());
  EXPECT_EQ(Count(game().TakeActions(), sim::GameAction::kDestroy), 4);
  // Creatures that begin play after the jump wait their interval from the new time.
  APrimalDinoCharacter* after = Begin("after");
  AdvanceSafely(kInterval - 1);
  EXPECT_FALSE(Culled(after));
  AdvanceSafely(1);
  EXPECT_TRUE(Culled(after));
  EXPECT_THAT(PluginLogLines(), ::testing::IsEmpty());
}

TEST_F(FaultFixture, ClockAtTheEpochAndBefore) {
  LoadWith(false);
  for (const std::int64_t start : {std::int64_t{0}, std::int64_t{-3600}}) {
    sim::ClockSet(start);
    APrimalDinoCharacter* dino = Begin("at " + std::to_string(start));
    AdvanceSafely(kInterval - 1);
    EXPECT_FALSE(Culled(dino));
    AdvanceSafely(1);
    EXPECT_TRUE(Culled(dino));
  }
  EXPECT_THAT(PluginLogLines(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tw_test
