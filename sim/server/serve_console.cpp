/*
 * Serve's console commands, and what happens to a line that none of them matches. The constructor
 * fills a ServeCommands table with status, help and quit; their handlers capture this console and
 * read the server only through ServerView when they run. RunLine checks that table first, then
 * hands the line to the host's commands as the admin player, and it prints a did-you-mean only
 * when the host reports the word unknown. AnswerRcon gives an RCON line serve's own answer, a
 * console-only refusal, a near miss, or nothing. help lists serve's commands and the host's names
 * for the same channel.
 */
#include "sim/server/serve_console.h"

#include <sstream>
#include <utility>
#include <vector>

#include "sim/game/game.h"
#include "sim/host/host.h"
#include "sim/session/session.h"

namespace sim::server {

namespace {

using Channel = ServeCommands::Channel;

// The words `help` gives a command the plugin registered; empty for one it does not know.
std::string PluginCommandHelp(std::string_view name) {
  // Only the reload command has help text here; every other plugin name gets an empty string.
  if (name != session::Session::kReloadCommand) return "";
  return "read config.json again; the plugin replies, then the config check shows what it made "
         "of the file";
}

}  // namespace

// Every count is read at the moment of the call, so the periodic line and the first line of
// `status` always agree.
std::string ServerView::CurrentStatusLine() const {
  return StatusLine(uptime_seconds(), life().Count(), culls(), rcon(),
                    ::sim::Game::Get().object_count());
}

ServeConsole::ServeConsole(const ServerView& server, AShooterPlayerController* admin)
    : server_(server), admin_(admin) {
  // RCON may give this one. The handler reads everything through server_ when it runs, not when it
  // is built.
  commands_.Add({{"status"},
                 "creatures by class, with the blueprint path an IgnoreDinos entry must hold to "
                 "spare each; totals; the config the plugin holds",
                 true,
                 [this](std::ostream& out, Channel) {
                   PrintStatus(out, server_.CurrentStatusLine(), server_.life().Census(),
                               server_.culls(), server_.config_in_force(),
                               server_.checks_running());
                   return true;
                 }});
  // The handler passes on the channel it was called from, so help over RCON lists RCON's commands
  // and the host's RCON names.
  commands_.Add({{"help"}, "this list", true, [this](std::ostream& out, Channel channel) {
                   PrintHelp(out, channel);
                   return true;
                 }});
  // RCON may not give this one. Its handler returns false, which RunLine turns into
  // Outcome::kQuit.
  commands_.Add({{"quit", "exit"},
                 "detach the plugin and stop the server (so do end of input, Ctrl-C and SIGTERM)",
                 false,
                 [](std::ostream&, Channel) { return false; }});
}

ServeConsole::Outcome ServeConsole::RunLine(std::string_view line, std::ostream& out) const {
  // A line that is empty or only blanks is served without reaching the host.
  if (ServeCommands::FirstWord(line).empty()) return Outcome::kServed;
  // The table is searched before the host, so a serve name hides a plugin command with the same
  // name.
  if (const ServeCommands::Command* command = commands_.Find(line, Channel::kConsole)) {
    return command->run(out, Channel::kConsole) ? Outcome::kServed : Outcome::kQuit;
  }
  ::sim::Commands& host = ::sim::Host::Get().commands();
  // Any dispatch result other than kUnknown prints nothing here. For example, "stauts" is within
  // two edits of "status", so it prints "Unknown command: stauts; did you mean status?".
  if (host.Console(admin_, line) == ::sim::Dispatch::kUnknown) {
    const std::optional<std::string> meant =
        commands_.Nearest(line, Channel::kConsole, host.ConsoleNames());
    out << "Unknown command: " << line
        << (meant ? "; did you mean " + *meant + "?" : " (help lists the commands)") << "\n";
  }
  return Outcome::kPassed;
}

std::optional<::sim::Commands::ServerReply> ServeConsole::AnswerRcon(std::string_view line) const {
  if (const ServeCommands::Command* command = commands_.Find(line, Channel::kRcon)) {
    // The handler's return value is not checked here. Of the three commands, only quit returns
    // false, and Find never returns quit for RCON.
    std::ostringstream out;
    command->run(out, Channel::kRcon);
    return ::sim::Commands::ServerReply{out.str(), true};
  }
  const std::string word(ServeCommands::FirstWord(line));
  // For example, "quit" over RCON gets this reply instead of a did-you-mean.
  if (commands_.ConsoleOnly(line)) {
    return ::sim::Commands::ServerReply{
        word + " is a command of serve's console (its standard input), not of RCON", false};
  }
  // Near misses are looked for among serve's RCON commands and the host's RCON names.
  if (const std::optional<std::string> meant =
          commands_.Nearest(line, Channel::kRcon, ::sim::Host::Get().commands().RconNames())) {
    return ::sim::Commands::ServerReply{
        "Unknown command: " + word + "; did you mean " + *meant + "?", false};
  }
  return std::nullopt;  // the bridge's "Unknown command"
}

// The host's names are taken from the same channel the help was asked on.
void ServeConsole::PrintHelp(std::ostream& out, Channel channel) const {
  const ::sim::Commands& host = ::sim::Host::Get().commands();
  commands_.PrintHelp(out, channel,
                      channel == Channel::kConsole ? host.ConsoleNames() : host.RconNames(),
                      PluginCommandHelp);
}

}  // namespace sim::server
