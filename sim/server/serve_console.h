// serve's console: its own commands (status, help, quit) as rows of a ServeCommands table, and
// what becomes of a line typed on the console or a command RCON hands over. Each command writes
// to the stream it is given and sees the running server only through ServerView, so a test runs
// the real commands in process on a world of its own.
#ifndef TARNWICK_SIM_SERVER_SERVE_CONSOLE_H_
#define TARNWICK_SIM_SERVER_SERVE_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "sim/host/commands.h"
#include "sim/server/serve_commands.h"
#include "sim/server/status.h"
#include "sim/server/world_life.h"
#include "src/host/game_types.h"

namespace sim::server {

// What serve's commands see of the running server.
class ServerView {
 public:
  virtual ~ServerView() = default;

  virtual std::int64_t uptime_seconds() const = 0;
  virtual const WorldLife& life() const = 0;
  virtual const CullCounts& culls() const = 0;
  virtual RconCounts rcon() const = 0;  // zeros while RCON is off
  // The config the plugin holds, as far as the checks of its readings have come; none: the
  // plugin is not loaded.
  virtual const std::optional<ConfigInForce>& config_in_force() const = 0;
  // The plugin's readings given to the checks and not yet shown: it may hold a later config.
  virtual std::size_t checks_running() const = 0;

  // The status line now: the first line of `status`, and the line serve prints every few seconds.
  std::string CurrentStatusLine() const;
};

class ServeConsole {
 public:
  // What became of a console line.
  enum class Outcome {
    kServed,  // serve's own command answered it, or it was blank
    kPassed,  // the host had it: the plugin's command, or one nobody knows
    kQuit,    // stop the server
  };

  // `server`, and `admin` (the local admin player the console's commands run as), outlive this.
  ServeConsole(const ServerView& server, AShooterPlayerController* admin);
  // The commands' handlers hold this console.
  ServeConsole(const ServeConsole&) = delete;
  ServeConsole& operator=(const ServeConsole&) = delete;

  // One line typed on the console: serve's own command, else the host's (as the admin player).
  // serve's answer, and the word for a command nobody knows, go to `out`; the plugin's replies
  // come through the game (its chat, the log).
  Outcome RunLine(std::string_view line, std::ostream& out) const;

  // The answer to an RCON command no plugin registered (Commands::set_server_rcon): serve's own
  // as on the console, a console-only one told where it belongs, a near miss its did-you-mean;
  // none for a word near no command.
  std::optional<::sim::Commands::ServerReply> AnswerRcon(std::string_view line) const;

 private:
  void PrintHelp(std::ostream& out, ServeCommands::Channel channel) const;

  const ServerView& server_;
  AShooterPlayerController* admin_;
  ServeCommands commands_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_SERVE_CONSOLE_H_
