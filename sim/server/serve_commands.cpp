/*
 * Matches a typed line's first word against the table of ServeCommands, letter case aside, and
 * prints help for the console or RCON. Find picks the first command allowed on the channel,
 * ConsoleOnly finds names that are console-only, and Nearest suggests a name for a likely typo. A
 * command marked over_rcon is open on both channels, and any other command only on the console.
 */
#include "sim/server/serve_commands.h"

#include <algorithm>
#include <cctype>

#include "sim/check/config_lint.h"

namespace sim::server {

namespace {

// Lengths are compared first, so std::equal never reads past b. The cast to unsigned char keeps
// std::tolower defined for bytes above 127.
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool Names(const ServeCommands::Command& command, std::string_view word) {
  return std::any_of(command.names.begin(), command.names.end(),
                     [word](const std::string& name) { return SameWord(name, word); });
}

// `word` begins `name`, letter case aside.
bool Begins(std::string_view word, std::string_view name) {
  // Only a strict prefix counts, so "sta" begins "status", but "status" does not begin itself.
  return word.size() < name.size() && SameWord(name.substr(0, word.size()), word);
}

}  // namespace

// Leading spaces and tabs are skipped, so "  status now" gives "status". A blank line gives an
// empty view, which matches no name.
std::string_view ServeCommands::FirstWord(std::string_view line) {
  const auto start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find_first_of(" \t"));
}

// The console sees every command, while RCON sees only those marked over_rcon. When two commands
// share a name, the first in table order wins.
const ServeCommands::Command* ServeCommands::Find(std::string_view line, Channel channel) const {
  const std::string_view word = FirstWord(line);
  for (const Command& command : commands_) {
    if ((channel == Channel::kConsole || command.over_rcon) && Names(command, word)) {
      return &command;
    }
  }
  return nullptr;
}

const ServeCommands::Command* ServeCommands::ConsoleOnly(std::string_view line) const {
  const std::string_view word = FirstWord(line);
  for (const Command& command : commands_) {
    if (!command.over_rcon && Names(command, word)) return &command;
  }
  return nullptr;
}

std::optional<std::string> ServeCommands::Nearest(std::string_view line, Channel channel,
                                                  const std::vector<std::string>& others) const {
  const std::string_view word = FirstWord(line);
  if (word.empty()) return std::nullopt;
  std::vector<std::string> names = others;
  for (const Command& command : commands_) {
    if (channel == Channel::kConsole || command.over_rcon) {
      names.insert(names.end(), command.names.begin(), command.names.end());
    }
  }
  std::optional<std::string> nearest;
  // Names that a word begins count as distance 1, so only distances 0 to 2 qualify.
  std::size_t best = 3;  // more than two edits away is no likely typo
  bool tied = false;
  for (const std::string& name : names) {
    const std::size_t distance = Begins(word, name) ? 1 : check::EditDistance(word, name);
    if (distance < best) {
      best = distance;
      nearest = name;
      tied = false;
    } else if (distance == best && nearest && !SameWord(*nearest, name)) {
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return nearest;
}

void ServeCommands::PrintHelp(
    std::ostream& out, Channel channel, const std::vector<std::string>& plugin,
    const std::function<std::string(std::string_view name)>& plugin_help) const {
  const bool rcon = channel == Channel::kRcon;
  out << (rcon ? "RCON commands of the server:\n"
               : "Console commands (run as the local admin player Admin):\n");
  for (const Command& command : commands_) {
    if (rcon && !command.over_rcon) continue;
    std::string names;
    for (const std::string& name : command.names) names += (names.empty() ? "" : ", ") + name;
    // Names are padded to 10 columns so the help texts line up; longer names are not cut.
    names.resize(std::max<std::size_t>(names.size(), 10), ' ');
    out << "  " << names << "  " << command.help << "\n";
  }
  if (plugin.empty()) {
    out << "The plugin registered no " << (rcon ? "RCON" : "console")
        << " command (it is not loaded).\n";
  } else {
    out << "Registered by the plugin:\n";
    for (const std::string& name : plugin) {
      const std::string help = plugin_help(name);
      out << "  " << name << (help.empty() ? "" : "   " + help) << "\n";
    }
  }
  if (rcon) {
    out << "The console (serve's standard input) has these too:";
    for (const Command& command : commands_) {
      if (!command.over_rcon) {
        for (const std::string& name : command.names) out << " " << name;
      }
    }
    out << "\n";
  }
}

}  // namespace sim::server
