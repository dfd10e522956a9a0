// serve's own commands as a table: found by name on the console and, but for the console's own,
// over RCON; the did-you-mean of a mistyped word; `help` for each channel; and the host's handing
// of an RCON command no plugin registered to the server's own, answered with the request's id.
#include "sim/server/serve_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sim_test.h"

namespace tw_test {
namespace {

using ::sim::server::ServeCommands;
using Channel = ServeCommands::Channel;

ServeCommands Table() {
  ServeCommands commands;
  const auto says = [](const char* text) {
    return [text](std::ostream& out, Channel) {
      out << text;
      return true;
    };
  };
  commands.Add({{"status"}, "the state of things", true, says("status text")});
  commands.Add({{"help"}, "this list", true, says("help text")});
  commands.Add({{"quit", "exit"}, "stop", false, [](std::ostream&, Channel) { return false; }});
  return commands;
}

// A command is found by its first word, letter case and blanks aside; the console's own (quit)
// is not one of RCON's, and RCON is told where it belongs.
TEST(ServeCommands, FoundByNameAsTheChannelMayGiveThem) {
  const ServeCommands commands = Table();
  struct Case {
    const char* line;
    Channel channel;
    const char* found;  // the first name of the command found, or null
  };
  for (const Case& c :
       {Case{"status", Channel::kConsole, "status"}, Case{"  STATUS now", Channel::kRcon, "status"},
        Case{"Exit", Channel::kConsole, "quit"}, Case{"exit", Channel::kRcon, nullptr},
        Case{"stat", Channel::kConsole, nullptr}, Case{"", Channel::kConsole, nullptr}}) {
    const ServeCommands::Command* command = commands.Find(c.line, c.channel);
    EXPECT_EQ(command ? command->names.front() : "none", c.found ? c.found : "none") << c.line;
  }
  ASSERT_NE(commands.ConsoleOnly("quit"), nullptr);
  EXPECT_EQ(commands.ConsoleOnly("status"), nullptr);
}

// The word a mistyped one most likely meant: within two edits or a beginning, among the table's
// names (as the channel may give them) and the plugin's; none when nothing is near or two names
// are equally near.
TEST(ServeCommands, DidYouMean) {
  const ServeCommands commands = Table();
  struct Case {
    const char* line;
    Channel channel;
    std::vector<std::string> plugin;
    std::optional<std::string> meant;
  };
  const std::vector<std::string> reload = {"tw.reload"};
  for (const Case& c :
       {Case{"stauts", Channel::kConsole, reload, "status"},
        Case{"Statu", Channel::kConsole, reload, "status"},
        Case{"he", Channel::kRcon, reload, "help"},
        Case{"tw.relod now", Channel::kConsole, reload, "tw.reload"},
        Case{"TW.RELAOD", Channel::kRcon, reload, "tw.reload"},
        Case{"quti", Channel::kConsole, reload, "quit"},
        Case{"quti", Channel::kRcon, reload, std::nullopt},
        Case{"tw.load", Channel::kConsole, {"tw.reload", "tw.unload"}, std::nullopt},
        Case{"xyz", Channel::kConsole, reload, std::nullopt},
        Case{"", Channel::kConsole, reload, std::nullopt}}) {
    EXPECT_EQ(commands.Nearest(c.line, c.channel, c.plugin), c.meant) << c.line;
  }
}

// `help` lists what the channel may give: the console every command of the table, RCON all but
// the console's own, which it names as the console's; then the plugin's commands with their
// words, or that the plugin registered none.
TEST(ServeCommands, HelpForEachChannel) {
  const ServeCommands commands = Table();
  const auto words = [](std::string_view name) {
    return name == "tw.reload" ? std::string("read the file again") : std::string();
  };
  std::ostringstream console;
  commands.PrintHelp(console, Channel::kConsole, {"tw.reload"}, words);
  EXPECT_EQ(console.str(),
            "Console commands (run as the local admin player Admin):\n"
            "  status      the state of things\n"
            "  help        this list\n"
            "  quit, exit  stop\n"
            "Registered by the plugin:\n"
            "  tw.reload   read the file again\n");
  std::ostringstream rcon;
  commands.PrintHelp(rcon, Channel::kRcon, {}, words);
  EXPECT_EQ(rcon.str(),
            "RCON commands of the server:\n"
            "  status      the state of things\n"
            "  help        this list\n"
            "The plugin registered no RCON command (it is not loaded).\n"
            "The console (serve's standard input) has these too: quit exit\n");
}

// An RCON command no plugin registered goes to the server's own answer, which the game sends as a
// reply to that request (type 0); a command the plugin registered never reaches it, and without
// an answer the command stays unknown with no reply.
TEST(ServeCommands, HostHandsUnregisteredRconCommandsToTheServer) {
  sim::session::Session session(std::nullopt, kStartTime);
  session.folder().WriteConfig("{}");
  std::string error;
  ASSERT_TRUE(session.Load(TW_PLUGIN_PATH, &error)) << error;
  sim::Commands& registry = sim::Host::Get().commands();
  std::vector<std::string> asked;
  registry.set_server_rcon(
      [&asked](std::string_view line) -> std::optional<sim::Commands::ServerReply> {
        asked.emplace_back(line);
        if (line == "status") return sim::Commands::ServerReply{"all well", true};
        if (line == "stauts") return sim::Commands::ServerReply{"did you mean status?", false};
        return std::nullopt;
      });
  RCONClientConnection* connection = sim::Game::Get().OpenRconConnection("rcon-1");
  EXPECT_EQ(registry.Rcon(connection, 7, "status"), sim::Dispatch::kRan);
  EXPECT_EQ(registry.Rcon(connection, 8, "stauts"), sim::Dispatch::kUnknown);
  EXPECT_EQ(registry.Rcon(connection, 9, "bogus"), sim::Dispatch::kUnknown);
  EXPECT_EQ(registry.Rcon(connection, 10, "tw.reload"), sim::Dispatch::kRan);
  EXPECT_THAT(asked, testing::ElementsAre("status", "stauts", "bogus"));
  const std::vector<sim::RconReply> replies = sim::Game::Get().TakeRconReplies();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].id, 7);
  EXPECT_EQ(replies[0].type, 0);
  EXPECT_EQ(replies[0].body, "all well");
  EXPECT_EQ(replies[1].id, 8);
  EXPECT_EQ(replies[1].body, "did you mean status?");
  EXPECT_EQ(replies[2].id, 10);
  EXPECT_EQ(replies[2].body, "Tarnwick: Reloaded config");
  registry.set_server_rcon(nullptr);
}

}  // namespace
}  // namespace tw_test
