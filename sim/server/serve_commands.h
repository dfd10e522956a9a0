// serve's own commands, as data: their names, the line `help` gives each, whether RCON may give
// them too, and what they do. The console and RCON both dispatch through the table, and `help`
// and the did-you-mean of a mistyped word are made from it, beside the commands the plugin
// registered with the host.
#ifndef TARNWICK_SIM_SERVER_SERVE_COMMANDS_H_
#define TARNWICK_SIM_SERVER_SERVE_COMMANDS_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sim::server {

class ServeCommands {
 public:
  // Where a command line came from.
  enum class Channel { kConsole, kRcon };

  struct Command {
    std::vector<std::string> names;  // "quit", "exit": `help` lists them in this order
    std::string help;
    bool over_rcon = false;  // RCON may give it too; else it is the console's alone
    // Prints what it has to say to `out` for a command from `channel`; false stops the server.
    std::function<bool(std::ostream& out, Channel channel)> run;
  };

  void Add(Command command) { commands_.push_back(std::move(command)); }

  // The command whose name is the first word of `line`, letter case aside, as `channel` may give
  // it; null when there is none (or it is the console's alone and `channel` is RCON).
  const Command* Find(std::string_view line, Channel channel) const;
  // The console's command of that name, for an RCON line that gave it: RCON is told where it
  // belongs. Null when there is none.
  const Command* ConsoleOnly(std::string_view line) const;

  // The name the first word of `line` most likely meant, among these commands (as `channel` may
  // give them) and `others` (the plugin's): within two edits, or a word it begins; none when no
  // name is near, or when two are equally near.
  std::optional<std::string> Nearest(std::string_view line, Channel channel,
                                     const std::vector<std::string>& others) const;

  // `help`: the commands `channel` may give, one a line, then the plugin's `plugin` commands
  // (the console's or RCON's) with `plugin_help` for the names it knows.
  void PrintHelp(std::ostream& out, Channel channel, const std::vector<std::string>& plugin,
                 const std::function<std::string(std::string_view name)>& plugin_help) const;

  // The first word of `line`, blanks before it skipped.
  static std::string_view FirstWord(std::string_view line);

 private:
  std::vector<Command> commands_;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_SERVE_COMMANDS_H_
