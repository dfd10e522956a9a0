// "tw.reload" on the console and over RCON, on the real plugin library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kGood = R"({"IntervalToKill": 7, "KillInsteadOfDestroy": true})";

struct ReloadCase {
  const char* label;
  std::optional<std::string> file;  // none: no file at reload
  bool succeeds;
  const char* log_detail;  // what the critical line carries after the line feed
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.label; }

class ReloadTest : public SimTest, public ::testing::WithParamInterface<ReloadCase> {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteConfig(kGood);
    ASSERT_TRUE(LoadPlugin()) << load_error();
    admin_ = game().AddPlayer("admin", true);
    connection_ = game().OpenRconConnection("rcon-1");
    const ReloadCase& c = GetParam();
    if (c.file) {
      WriteConfig(*c.file);
    } else {
      RemoveConfig();
    }
  }

  // The interval now in force, seen through the next creature's check.
  int IntervalInForce() {
    APrimalDinoCharacter* dino = SpawnAndBeginPlay(WildBaby("probe"));
    for (int waited = 1; waited <= 400; ++waited) {
      Advance(1);
      if (std::string(sim::Game::StateOf(dino)) != "alive") return waited;
    }
    return -1;
  }

  AShooterPlayerController* admin_ = nullptr;
  RCONClientConnection* connection_ = nullptr;
};

TEST_P(ReloadTest, ConsoleRepliesInColourAndLogsFailures) {
  const ReloadCase& c = GetParam();
  EXPECT_EQ(host().commands().Console(admin_, "tw.reload"), sim::Dispatch::kRan);
  const auto chat = game().TakeChat();
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].player, "admin");
  EXPECT_FALSE(chat[0].flag);
  if (c.succeeds) {
    EXPECT_EQ(chat[0].text, "Tarnwick: Reloaded config");
    EXPECT_EQ(chat[0].color.R, 0.0f);
    EXPECT_EQ(chat[0].color.G, 1.0f);
    EXPECT_EQ(chat[0].color.B, 0.0f);
    EXPECT_EQ(chat[0].color.A, 1.0f);
    EXPECT_THAT(PluginLogLines(), IsEmpty());
  } else {
    EXPECT_EQ(chat[0].text, "Tarnwick: Failed to reload config");
    EXPECT_EQ(chat[0].color.R, 1.0f);
    EXPECT_EQ(chat[0].color.G, 0.0f);
    EXPECT_EQ(chat[0].color.B, 0.0f);
    EXPECT_EQ(chat[0].color.A, 1.0f);
    const auto lines = PluginLogLines();
    ASSERT_EQ(lines.size(), 1u);
    // MM/DD/YY HH:MM [Tarnwick][critical] message, the message broken by one line feed.
    const std::regex form(R"(^\d\d/\d\d/\d\d \d\d:\d\d \[Tarnwick\]\[critical\] )"
                          R"(Failed to reload config! \n (.*)$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, form)) << lines[0];
    EXPECT_THAT(match[1].str(), HasSubstr(c.log_detail));
    EXPECT_THAT(LogFileOnDisk(), HasSubstr(lines[0])) << "the line was not flushed at once";
    // Refused: the settings read before stay in force.
    EXPECT_EQ(IntervalInForce(), 7);
  }
}

TEST_P(ReloadTest, RconRepliesToTheRequestIdWithTypeZero) {
  const ReloadCase& c = GetParam();
  EXPECT_EQ(host().commands().Rcon(connection_, 41, "tw.reload"), sim::Dispatch::kRan);
  EXPECT_EQ(host().commands().Rcon(connection_, 42, "tw.reload"), sim::Dispatch::kRan);
  const auto replies = game().TakeRconReplies();
  ASSERT_EQ(replies.size(), 2u);
  const char* expected =
      c.succeeds ? "Tarnwick: Reloaded config" : "Tarnwick: Failed to reload config";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(replies[i].connection, "rcon-1");
    EXPECT_EQ(replies[i].id, 41 + i);
    EXPECT_EQ(replies[i].type, 0);
    EXPECT_EQ(replies[i].body, expected);
  }
  EXPECT_EQ(PluginLogLines().size(), c.succeeds ? 0u : 2u);
  EXPECT_THAT(game().chat(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReloadTest,
    ::testing::Values(
        ReloadCase{"Valid", std::string(R"({"IntervalToKill": 3})"), true, ""},
        ReloadCase{"NoFile", std::nullopt, false, "Can't open config.json"},
        ReloadCase{"Empty", std::string(""), false, "[json.exception.parse_error.101]"},
        ReloadCase{"SyntaxError", std::string("{\n  \"IntervalToKill\": 100,\n  \"Kill"), false,
                   "parse error at line 3, column 8"},
        ReloadCase{"WrongType", std::string(R"({"KillEvenIfAdultDino": 1})"), false,
                   "KillEvenIfAdultDino: type must be boolean, but is number"},
        ReloadCase{"NotAnObject", std::string("[1, 2]"), false,
                   "config.json: type must be object, but is array"}),
    [](const auto& info) { return std::string(info.param.label); });

class ReloadCallerTest : public SimTest {};

// A console call without a player reloads but sends no chat line; on failure it still logs.
TEST_F(ReloadCallerTest, ServerConsoleGetsNoChatLine) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  EXPECT_EQ(host().commands().Console(nullptr, "tw.reload"), sim::Dispatch::kRan);
  RemoveConfig();
  EXPECT_EQ(host().commands().Console(nullptr, "TW.RELOAD now"), sim::Dispatch::kRan);
  EXPECT_THAT(game().chat(), IsEmpty());
  EXPECT_EQ(PluginLogLines().size(), 1u);
}

// The host runs console commands only for admins.
TEST_F(ReloadCallerTest, NonAdminPlayerIsRefusedByTheHost) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  AShooterPlayerController* player = game().AddPlayer("guest", false);
  RemoveConfig();
  EXPECT_EQ(host().commands().Console(player, "tw.reload"), sim::Dispatch::kRefused);
  EXPECT_THAT(game().chat(), IsEmpty());
  EXPECT_THAT(PluginLogLines(), IsEmpty()) << "the reload did not run";
}

// A failure in the success reply ends in the failure line and the red reply; a failure in the
// failure reply as well is logged and goes no further than the handler.
TEST_F(ReloadCallerTest, FailingRepliesAreContained) {
  WriteConfig("{}");
  ASSERT_TRUE(LoadPlugin());
  RCONClientConnection* connection = game().OpenRconConnection("c");
  game().members().SetFault("RCONClientConnection.SendMessageW", true);
  EXPECT_EQ(host().commands().Rcon(connection, 9, "tw.reload"), sim::Dispatch::kRan);
  const auto lines = PluginLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], HasSubstr("Failed to reload config! \n injected fault"));
  EXPECT_THAT(lines[1], HasSubstr("the reply to tw.reload failed"));
}

}  // namespace
}  // namespace tw_test
