// The simulated session every test, scenario, server and soak stands on: the order of one server
// second and the bodies' decay at its end, what its audit reports, what its teardown leaves
// behind when the caller fails, and its hook after each reload.
#include "sim/session/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/clock.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::sim::session::Remains;
using ::sim::session::SecondSteps;
using ::sim::session::Session;
using ::sim::session::SessionAudit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

sim::Game& TheGame() { return sim::Game::Get(); }
sim::Host& TheHost() { return sim::Host::Get(); }

// A session with the plugin loaded on `config`.
void LoadWith(Session& session, const std::string& config) {
  session.folder().WriteConfig(config);
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
}

std::string Clock() { return std::to_string(sim::ClockNow() - kStartTime); }

// The kills among the game's actions not taken yet.
std::string Kills() {
  std::size_t kills = 0;
  for (const sim::GameAction& action : TheGame().actions()) {
    kills += action.kind == sim::GameAction::kSuicide;
  }
  return std::to_string(kills);
}

// A wild baby that begins play in the world step of second 1 is due at second 3 (IntervalToKill
// 2), a second without a tick, and is culled at the tick of second 4: the world step of a second
// sees the clock already set and nothing of that second's tick; the records step comes after the
// tick, and only in a second that ticks.
TEST(SimSession, PlaySecondRunsTheWorldThenTheTickThenTheRecords) {
  Session session(std::nullopt, kStartTime);
  LoadWith(session, R"({"IntervalToKill": 2, "KillInsteadOfDestroy": true})");
  std::vector<std::string> seen;
  std::int64_t second = 0;
  SecondSteps steps;
  steps.world = [&] {
    if (second == 1) TheGame().BeginPlay(TheGame().Spawn(WildBaby("baby")));
    seen.push_back("world at " + Clock() + ", culls " + Kills());
  };
  steps.records = [&] {
    seen.push_back("records at " + Clock() + ", culls " + Kills());
    TheGame().TakeActions();
  };
  for (second = 1; second <= 4; ++second) {
    session.PlaySecond(kStartTime + second, second != 3, steps);
  }
  EXPECT_THAT(seen,
              ElementsAre("world at 1, culls 0", "records at 1, culls 0", "world at 2, culls 0",
                          "records at 2, culls 0", "world at 3, culls 0", "world at 4, culls 0",
                          "records at 4, culls 1"));
}

// What happens to one creature of the decay test, and when its body is expected to be gone.
struct Life {
  const char* name;
  bool wild_baby;                       // culled by kill at the tick of second 1
  std::int64_t dies_at = -1;            // -1: the game does not kill it
  std::int64_t destroyed_at = -1;       // -1: nobody destroys it
  std::optional<std::int64_t> gone_at;  // the second at whose end it has left the world
};

// Bodies decay: whether the plugin killed the creature or it died, its body lies
// kBodyDecaySeconds after the second of death, then leaves the world and its memory is freed; a
// body destroyed before its time is skipped, and the living stay. The plugin holds nothing of
// them: the audit is clean.
TEST(SimSession, BodiesDecayAfterTheirTimeAndLeaveNothing) {
  constexpr std::int64_t kDecay = sim::Game::kBodyDecaySeconds;
  const Life lives[] = {
      {"culled by kill", true, -1, -1, 1 + kDecay},
      {"died", false, 5, -1, 5 + kDecay},
      {"destroyed before its time", false, 6, 7, 7},
      {"alive", false, -1, -1, std::nullopt},
  };
  Session session(std::nullopt, kStartTime);
  LoadWith(session, R"({"IntervalToKill": 1, "KillInsteadOfDestroy": true})");
  std::vector<FWeakObjectPtr> weak;
  std::int64_t second = 0;
  SecondSteps steps;
  steps.world = [&] {
    for (std::size_t i = 0; i < std::size(lives); ++i) {
      sim::CreatureSpec spec = WildBaby(lives[i].name);
      if (!lives[i].wild_baby) spec.team = 55'000'001;
      if (second == 0) {
        weak.push_back(TheGame().WeakOf(TheGame().Spawn(spec)));
        TheGame().BeginPlay(static_cast<APrimalDinoCharacter*>(TheGame().Resolve(weak[i])));
      }
      auto* dino = static_cast<APrimalDinoCharacter*>(TheGame().Resolve(weak[i]));
      if (second == lives[i].dies_at) TheGame().Kill(dino);
      if (second == lives[i].destroyed_at) TheGame().DestroyActor(dino);
    }
  };
  std::vector<std::optional<std::int64_t>> gone_at(std::size(lives));
  for (second = 0; second <= 2 * kDecay; ++second) {
    session.PlaySecond(kStartTime + second, true, steps);
    for (std::size_t i = 0; i < weak.size(); ++i) {
      if (!gone_at[i] && !TheGame().Resolve(weak[i])) gone_at[i] = second;
    }
  }
  for (std::size_t i = 0; i < std::size(lives); ++i) {
    EXPECT_EQ(gone_at[i], lives[i].gone_at) << lives[i].name;
  }
  EXPECT_EQ(TheGame().creature_count(), 1u);
  EXPECT_EQ(TheGame().bodies_waiting(), 0u);
  const std::size_t objects = TheGame().object_count();
  TheGame().CollectGarbage();
  EXPECT_EQ(TheGame().object_count(), objects) << "a decayed body's memory waited past its second";
  EXPECT_TRUE(session.Audit().clean());
}

// The test fixture's sessions keep their dead and destroyed until the audit: a body outlives its
// decay time, and a destroyed creature's memory stays, so a test may still ask its state.
TEST(SimSession, KeepUntilAuditKeepsBodiesAndDestroyedCreatures) {
  Session session(std::nullopt, kStartTime, Remains::kKeepUntilAudit);
  APrimalDinoCharacter* body = TheGame().Spawn(WildBaby("body"));
  APrimalDinoCharacter* destroyed = TheGame().Spawn(WildBaby("destroyed"));
  TheGame().Kill(body);
  TheGame().DestroyActor(destroyed);
  for (std::int64_t second = 1; second <= 2 * sim::Game::kBodyDecaySeconds; ++second) {
    session.PlaySecond(kStartTime + second, true, {});
  }
  EXPECT_STREQ(sim::Game::StateOf(body), "dead");
  EXPECT_STREQ(sim::Game::StateOf(destroyed), "destroyed");
  EXPECT_TRUE(session.Audit().clean());
}

// A block nobody freed, a free of memory the game never handed out and a member misused: the
// audit counts each, where it would otherwise be lost at the game's reset.
TEST(SimSession, AuditReportsTheAccountAndEveryMisuse) {
  Session session(std::nullopt, kStartTime);
  sim::GameAllocator& allocator = TheGame().allocator();
  allocator.Malloc(24, 8);
  allocator.Free(allocator.Malloc(8, 8));
  int foreign = 0;
  allocator.Free(&foreign);
  EXPECT_THROW(TheGame().members().Fail("a test misuses a member"), std::logic_error);

  const SessionAudit audit = session.Audit();
  EXPECT_EQ(audit.live_blocks, 1u);
  EXPECT_EQ(audit.live_bytes, 24u);
  EXPECT_THAT(audit.allocator_misuse, ElementsAre(HasSubstr("not live")));
  EXPECT_THAT(audit.member_misuse, ElementsAre("a test misuses a member"));
  EXPECT_THAT(audit.leftovers, IsEmpty());
}

// A detour of someone else's; never called, as no creature begins play while it is installed.
void StrayDetour(APrimalDinoCharacter*) {}

// The audit unloads a plugin still loaded and names what that unload found registered: here a
// hook someone else installed while the plugin was loaded.
TEST(SimSession, AuditUnloadsAndNamesWhatWasLeftRegistered) {
  Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig("{}");
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
  void* original = nullptr;
  ASSERT_TRUE(TheHost().hooks().InstallHook("APrimalDinoCharacter.BeginPlay",
                                            reinterpret_cast<void*>(&StrayDetour), &original));

  const SessionAudit audit = session.Audit();
  EXPECT_FALSE(session.loaded());
  EXPECT_THAT(audit.leftovers, ElementsAre("hooks still installed"));
}

// A caller that throws in the middle of a session, with the plugin loaded, a creature waiting for
// its check and a block not freed: the teardown still unloads, resets host and game, closes the
// log file and removes the temporary folder (Windows removes no open file).
TEST(SimSession, TeardownResetsHostAndGameWhenTheCallerThrew) {
  std::filesystem::path root;
  try {
    Session session(std::nullopt, kStartTime);
    root = session.folder().root();
    session.folder().WriteConfig("{}");
    std::string error;
    ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
    TheGame().BeginPlay(TheGame().Spawn(WildBaby("waiting")));
    TheGame().allocator().Malloc(16, 8);
    throw std::runtime_error("the caller failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THAT(TheHost().journal(), IsEmpty()) << "the host was not reset";
  EXPECT_TRUE(TheHost().commands().empty());
  EXPECT_TRUE(TheHost().hooks().empty());
  EXPECT_THAT(TheHost().sinks(), IsEmpty()) << "the logs are still open";
  EXPECT_EQ(TheGame().creature_count(), 0u) << "the game was not reset";
  EXPECT_EQ(TheGame().allocator().LiveBlocks(), 0u);
  ASSERT_FALSE(root.empty());
  EXPECT_FALSE(std::filesystem::exists(root));
}

// The reload hook sees each "tw.reload" the host ran, on either channel (with the request's id
// over RCON), once the plugin has replied, and nothing else: not another command, not one the host
// refused to a player who is not an admin. The plugin's replies are the same as without it.
TEST(SimSession, OnReloadSeesEveryReloadThatRanAfterItsReply) {
  Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig("{}");
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
  std::vector<std::string> seen;
  session.OnReload([&seen](const Session::Reload& reload) {
    const bool replied = !TheGame().chat().empty() || !TheGame().rcon_replies().empty();
    seen.push_back(reload.channel +
                   (reload.request_id ? " " + std::to_string(*reload.request_id) : "") +
                   (replied ? " after the reply" : " before the reply"));
    TheGame().TakeChat();
    TheGame().TakeRconReplies();
  });
  sim::Commands& commands = TheHost().commands();
  AShooterPlayerController* admin = TheGame().AddPlayer("admin", true);
  AShooterPlayerController* player = TheGame().AddPlayer("player", false);
  RCONClientConnection* rcon = TheGame().OpenRconConnection("rcon");

  EXPECT_EQ(commands.Console(admin, "tw.reload"), sim::Dispatch::kRan);
  EXPECT_EQ(commands.Rcon(rcon, 5, "TW.Reload now"), sim::Dispatch::kRan);
  EXPECT_EQ(commands.Console(player, "tw.reload"), sim::Dispatch::kRefused);
  EXPECT_EQ(commands.Console(admin, "tw.reloaded"), sim::Dispatch::kUnknown);
  EXPECT_THAT(seen, ElementsAre("console after the reply", "rcon 5 after the reply"));

  session.OnReload(nullptr);
  EXPECT_EQ(commands.Console(admin, "tw.reload"), sim::Dispatch::kRan);
  EXPECT_THAT(TheGame().TakeChat(),
              ElementsAre(testing::Field(&sim::ChatLine::text, "Tarnwick: Reloaded config")));
  EXPECT_EQ(seen.size(), 2u);
}

// A session that writes its log as it goes (serve) holds none of it, however long it runs: after
// each of many refused reloads, WriteLog writes that reload's line and the host keeps no line.
TEST(SimSession, WriteLogWritesEachLineAndKeepsNone) {
  Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig("{}");
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
  session.folder().WriteConfig(R"({"IntervalToKill": "x"})");
  std::ostringstream written;
  session.WriteLog(written);  // what the load logged
  written.str("");
  AShooterPlayerController* admin = TheGame().AddPlayer("admin", true);
  constexpr int kReloads = 2000;
  for (int i = 0; i < kReloads; ++i) {
    ASSERT_EQ(TheHost().commands().Console(admin, "tw.reload"), sim::Dispatch::kRan);
    ASSERT_EQ(session.WriteLog(written), 1u) << "reload " << i;
    ASSERT_THAT(TheHost().recording().lines(), IsEmpty()) << "reload " << i;
    TheGame().TakeChat();
  }
  const std::string text = written.str();
  std::size_t lines = 0;
  for (auto at = text.find("Failed to reload config!"); at != std::string::npos;
       at = text.find("Failed to reload config!", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(kReloads));
  EXPECT_NE(text.find("IntervalToKill: type must be number, but is string"), std::string::npos);
}

}  // namespace
}  // namespace tw_test
