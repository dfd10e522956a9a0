// The simulated session every test, scenario, server and soak stands on: what its audit reports,
// what its teardown leaves behind when the caller fails, and its hook after each reload.
#include "sim/session/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::sim::server::Session;
using ::sim::server::SessionAudit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

sim::Game& TheGame() { return sim::Game::Get(); }
sim::Host& TheHost() { return sim::Host::Get(); }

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

// The reload hook sees each "tw.reload" the host ran, on either channel, once the plugin has
// replied, and nothing else: not another command, not one the host refused to a player who is
// not an admin. The plugin's replies are the same as without it.
TEST(SimSession, OnReloadSeesEveryReloadThatRanAfterItsReply) {
  Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig("{}");
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
  std::vector<std::string> seen;
  session.OnReload([&seen](std::string_view channel) {
    const bool replied = !TheGame().chat().empty() || !TheGame().rcon_replies().empty();
    seen.push_back(std::string(channel) + (replied ? " after the reply" : " before the reply"));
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
  EXPECT_THAT(seen, ElementsAre("console after the reply", "rcon after the reply"));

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
