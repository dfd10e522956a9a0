// serve's own commands as the server runs them, in process, on a small world of their own with
// the real plugin: `status` and its lines, `help` on the console and over RCON, `quit`, the
// console's own command given over RCON, a mistyped word's did-you-mean, and a line the plugin
// takes.
#include "sim/server/serve_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim/game/game.h"
#include "sim/host/host.h"
#include "sim/server/reading_checks.h"
#include "sim/server/status.h"
#include "sim/server/world_life.h"
#include "sim/session/session.h"
#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::sim::server::ConfigInForce;
using ::sim::server::CullCounts;
using ::sim::server::RconCounts;
using ::sim::server::ReadingChecks;
using ::sim::server::ServeConsole;
using ::sim::server::WorldLife;
using ::sim::session::Session;
using Outcome = ServeConsole::Outcome;
using ::testing::HasSubstr;

// Wild babies culled by destroy 2 s after they begin play; the Rex spared.
constexpr const char* kConfig =
    R"({"IntervalToKill": 2, "IgnoreDinos":
        ["Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'"]})";

constexpr const char* kConsoleHelp =
    "Console commands (run as the local admin player Admin):\n"
    "  status      creatures by class, with the blueprint path an IgnoreDinos entry must hold to "
    "spare each; totals; the config the plugin holds\n"
    "  help        this list\n"
    "  quit, exit  detach the plugin and stop the server (so do end of input, Ctrl-C and "
    "SIGTERM)\n"
    "Registered by the plugin:\n"
    "  tw.reload   read config.json again; the plugin replies, then the config check shows what "
    "it made of the file\n";

constexpr const char* kRconHelp =
    "RCON commands of the server:\n"
    "  status      creatures by class, with the blueprint path an IgnoreDinos entry must hold to "
    "spare each; totals; the config the plugin holds\n"
    "  help        this list\n"
    "Registered by the plugin:\n"
    "  tw.reload   read config.json again; the plugin replies, then the config check shows what "
    "it made of the file\n"
    "The console (serve's standard input) has these too: quit exit\n";

// A server as serve's commands see it: the plugin loaded on kConfig, the config in force from the
// check of what it read, an admin player, an RCON connection, and a world of about twelve
// creatures (seeded, so its text is the same at every run) that lives three seconds; the audit
// is clean at the end.
class ServeConsoleTest : public ::testing::Test, public sim::server::ServerView {
 protected:
  void SetUp() override {
    session_.emplace(std::nullopt, kStartTime);
    session_->folder().WriteConfig(kConfig);
    console_.emplace(*this, sim::Game::Get().AddPlayer("Admin", true));
    connection_ = sim::Game::Get().OpenRconConnection("rcon-1");
    sim::session::ConfigReading reading;
    std::string error;
    ASSERT_TRUE(session_->Load(TW_PLUGIN_PATH, &error, &reading)) << error;
    ReadingChecks::Done done = ReadingChecks::Check({"read at load", std::move(reading), true});
    ASSERT_TRUE(done.document);
    in_force_ = ConfigInForce{done.how, std::move(*done.document), std::move(done.check)};
    life_.emplace(12, 5);
    life_->Populate();
    sim::session::SecondSteps steps;
    steps.world = [this] { life_->Step(); };
    steps.records = [this] { CountCulls(sim::Game::Get().TakeActions(), *life_, culls_); };
    for (std::int64_t second = 1; second <= 3; ++second) {
      session_->PlaySecond(kStartTime + second, true, steps);
    }
    seconds_ = 3;
    sim::Host::Get().commands().set_server_rcon(
        [this](std::string_view line) { return console_->AnswerRcon(line); });
  }
  void TearDown() override {
    sim::Host::Get().commands().set_server_rcon(nullptr);
    EXPECT_TRUE(session_->Audit().clean());
  }

  std::int64_t uptime_seconds() const override { return seconds_; }
  const WorldLife& life() const override { return *life_; }
  const CullCounts& culls() const override { return culls_; }
  RconCounts rcon() const override { return {5, 1}; }
  const std::optional<ConfigInForce>& config_in_force() const override { return in_force_; }
  std::size_t checks_running() const override { return checks_running_; }

  // What the console prints for `line`, and what became of it.
  std::pair<Outcome, std::string> Console(const std::string& line) {
    std::ostringstream out;
    const Outcome outcome = console_->RunLine(line, out);
    return {outcome, out.str()};
  }

  // The reply RCON sends for `line` through the host, as serve wires it: none when the host
  // finds the command unknown and leaves the answer to the bridge.
  std::optional<std::string> Rcon(const std::string& line) {
    sim::Host::Get().commands().Rcon(connection_, ++request_id_, line);
    const std::vector<sim::RconReply> replies = sim::Game::Get().TakeRconReplies();
    if (replies.empty()) return std::nullopt;
    EXPECT_EQ(replies.size(), 1u) << line;
    EXPECT_EQ(replies.back().id, request_id_) << line;
    return replies.back().body;
  }

  std::optional<Session> session_;
  std::optional<WorldLife> life_;
  std::optional<ServeConsole> console_;
  CullCounts culls_;
  std::optional<ConfigInForce> in_force_;
  std::int64_t seconds_ = 0;
  std::size_t checks_running_ = 0;
  RCONClientConnection* connection_ = nullptr;
  std::int32_t request_id_ = 0;
};

// `status` on the console: the status line, each class with its creatures, culls and the path
// IgnoreDinos must hold (the Rex's listed, its wild babies spared), the totals, and the config in
// force with each setting as the plugin reads it; RCON gets the same text. While a later reading
// is still being checked, status says so.
TEST_F(ServeConsoleTest, Status) {
  const auto [outcome, printed] = Console("status");
  EXPECT_EQ(outcome, Outcome::kServed);
  EXPECT_EQ(
      printed,
      "status: up 3 s | 14 creatures, 4 babies, 4 eggs on the ground | culled 1 (destroy 1, kill "
      "0) | matings 1 proceeded, 0 refused | born 15, died 2 | rcon commands 5, connections 1 | "
      "game objects 51\n"
      "Creatures by class (an IgnoreDinos entry spares a class only if it holds the path under it "
      "exactly):\n"
      "  Dodo_Character_BP_C: 4 in the world, 3 alive, 1 babies (1 wild); culled 1 (destroy 1, "
      "kill 0)\n"
      "    Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'\n"
      "  Para_Character_BP_C: 3 in the world, 2 alive, 0 babies (0 wild); culled 0 (destroy 0, "
      "kill 0)\n"
      "    Blueprint'/Game/PrimalEarth/Dinos/Para/Para_Character_BP.Para_Character_BP'\n"
      "  Rex_Character_BP_C: 4 in the world, 4 alive, 3 babies (3 wild); culled 0 (destroy 0, "
      "kill 0)\n"
      "    Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'  (listed in "
      "IgnoreDinos: spared)\n"
      "  Stego_Character_BP_C: 3 in the world, 3 alive, 0 babies (0 wild); culled 0 (destroy 0, "
      "kill 0)\n"
      "    Blueprint'/Game/PrimalEarth/Dinos/Stego/Stego_Character_BP.Stego_Character_BP'\n"
      "  all classes: 14 in the world, 12 alive, 4 babies (4 wild); culled 1 (destroy 1, kill 0)\n"
      "Config in force (read at load; accepted by the plugin, no warnings):\n"
      "  IntervalToKill: 2\n"
      "  KillEvenIfAdultDino: false (default)\n"
      "  IgnoreDinos: 1 entry\n"
      "    [0] \"Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'\"  "
      "(spares Rex_Character_BP_C)\n"
      "  KillInsteadOfDestroy: false (default)\n"
      "  DroppedEggs.LimitDroppedEggCount: false (default)\n"
      "  DroppedEggs.MaxDroppedEggsNearby: -1 (default)\n"
      "  DroppedEggs.CheckForEggsRange: 0 game units (0 m; 1 unit = 1 cm) (default)\n");
  EXPECT_EQ(Rcon("  STATUS please"), printed);
  EXPECT_EQ(CurrentStatusLine() + "\n", printed.substr(0, printed.find('\n') + 1));

  checks_running_ = 1;
  EXPECT_THAT(Console("status").second,
              HasSubstr("Config in force (read at load; accepted by the plugin, no warnings):\n"
                        "  (what the plugin read 1 time since is still being checked: it may "
                        "hold a later config than this)\n  IntervalToKill: 2\n"));
}

// `help` lists on each channel what that channel may give, from the table: the console all of
// serve's commands, RCON all but the console's own, which it names; then the plugin's commands.
TEST_F(ServeConsoleTest, HelpOnEachChannel) {
  EXPECT_EQ(Console("help"), std::make_pair(Outcome::kServed, std::string(kConsoleHelp)));
  EXPECT_EQ(Console(" Help me"), std::make_pair(Outcome::kServed, std::string(kConsoleHelp)));
  EXPECT_EQ(Rcon("help"), kRconHelp);
  EXPECT_EQ(Rcon("HELP"), kRconHelp);
}

// `quit` and `exit` stop the server from the console, saying nothing; over RCON they are told
// where they belong, in the word the client gave.
TEST_F(ServeConsoleTest, QuitIsTheConsoles) {
  for (const char* line : {"quit", "EXIT", "  exit now"}) {
    EXPECT_EQ(Console(line), std::make_pair(Outcome::kQuit, std::string())) << line;
  }
  EXPECT_EQ(Rcon("quit"), "quit is a command of serve's console (its standard input), not of RCON");
  EXPECT_EQ(Rcon("Exit now"),
            "Exit is a command of serve's console (its standard input), not of RCON");
}

// A word no command has: on the console the host finds it unknown and serve names the command it
// most likely meant (its own or the plugin's, as the channel may give them), or points to help;
// over RCON the near miss gets its did-you-mean and anything else no answer of serve's (the
// bridge says "Unknown command").
TEST_F(ServeConsoleTest, MistypedWordsDidYouMean) {
  struct Case {
    const char* line;
    const char* console;              // what the console prints
    std::optional<std::string> rcon;  // RCON's reply
  };
  for (const Case& c : {
           Case{"stauts", "Unknown command: stauts; did you mean status?\n",
                "Unknown command: stauts; did you mean status?"},
           Case{"tw.relod now", "Unknown command: tw.relod now; did you mean tw.reload?\n",
                "Unknown command: tw.relod; did you mean tw.reload?"},
           Case{"HLEP", "Unknown command: HLEP; did you mean help?\n",
                "Unknown command: HLEP; did you mean help?"},
           Case{"quti", "Unknown command: quti; did you mean quit?\n", std::nullopt},
           Case{"xyz", "Unknown command: xyz (help lists the commands)\n", std::nullopt},
       }) {
    EXPECT_EQ(Console(c.line), std::make_pair(Outcome::kPassed, std::string(c.console))) << c.line;
    EXPECT_EQ(Rcon(c.line), c.rcon) << c.line;
  }
}

// A command the plugin registered goes to the host from either channel: the plugin replies (on
// the console through the admin's chat) and serve adds nothing. A blank line is nobody's.
TEST_F(ServeConsoleTest, ThePluginsCommandsGoToTheHost) {
  EXPECT_EQ(Console("tw.reload"), std::make_pair(Outcome::kPassed, std::string()));
  const std::vector<sim::ChatLine> chat = sim::Game::Get().TakeChat();
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].player, "Admin");
  EXPECT_EQ(chat[0].text, "Tarnwick: Reloaded config");
  EXPECT_EQ(Rcon("tw.reload"), "Tarnwick: Reloaded config");
  EXPECT_EQ(Console("  "), std::make_pair(Outcome::kServed, std::string()));
  EXPECT_TRUE(sim::Game::Get().TakeChat().empty());
}

}  // namespace
}  // namespace tw_test
