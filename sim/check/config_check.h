// What the plugin makes of a config.json, judged by the plugin's own reader and checks (the code
// "tw.reload" runs), followed by the lint of its text and of its settings. `tarnwick-sim check`
// prints it; `run` and `serve` record it for the config in force at start and after each write
// of the file.
#ifndef TARNWICK_SIM_CHECK_CONFIG_CHECK_H_
#define TARNWICK_SIM_CHECK_CONFIG_CHECK_H_

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/check/config_text_lint.h"

namespace sim::server {

struct ConfigCheck {
  enum class Verdict {
    kAccepted,    // "tw.reload" takes it
    kRefused,     // "tw.reload" refuses it: not JSON, or a value its readers would refuse
    kMissing,     // no file
    kUnreadable,  // a file that cannot be opened (a folder, not a regular file, no permission)
  };
  Verdict verdict = Verdict::kMissing;
  // Refused because the plugin's JSON reader cannot read the text: a syntax error, or a number
  // too large to read (number_too_large).
  bool not_json = false;
  bool number_too_large = false;
  // Why it is refused or unreadable, as the plugin logs it ("Can't open config.json", the JSON
  // library's error, or the first problem).
  std::string reason;
  // When the reader cannot read the text: where the mistake is and what it is, in an admin's
  // words; none when no known mistake fits (the reader's own words then stand alone).
  std::optional<SyntaxHint> hint;
  // Every value the plugin's readers would refuse, in the plugin's words.
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  // What the check cannot verify here (a mod's path); never a mistake, not counted by --strict.
  std::vector<std::string> notes;
  // Every IgnoreDinos entry the warnings offer, in their order.
  std::vector<std::string> offered;
};

// The check of the file at `path`, as "tw.reload" would read it: missing, unreadable (a folder or
// any other file that is not a regular one, which the plugin does not open), or judged by the
// plugin's reader and checks, then linted. IgnoreDinos entries are judged against the game's
// creatures; `known_classes` are the classes a run spawns (a mod's among them is verified there).
ConfigCheck CheckConfigFile(const std::filesystem::path& path);
ConfigCheck CheckConfigFile(const std::filesystem::path& path,
                            const std::vector<std::string>& known_classes);

// The check of a config's text (from standard input, say), read by the plugin's reader as it
// reads the file.
ConfigCheck CheckConfigText(std::string_view text, const std::vector<std::string>& known_classes);

// "accepted", "refused", "missing" or "unreadable".
const char* VerdictName(ConfigCheck::Verdict verdict);

// In an admin's words, why the plugin cannot start with this file, e.g. "config.json is not
// valid JSON (line 3, column 5): syntax error ..."; empty when the file does not stop it.
std::string LoadBlocker(const ConfigCheck& check);

// The verdict in one line: "accepted by the plugin, 2 warnings", "refused by the plugin: <the
// first reason>", or why the file stops the plugin from starting.
std::string VerdictLine(const ConfigCheck& check);

// The verdict, what the plugin does with such a file, its problems and the warnings, one line
// each, every line starting with `indent`.
void PrintConfigCheck(const ConfigCheck& check, std::ostream& out, const std::string& indent);

// `tarnwick-sim check FILE...`: prints the check of each file ("-" is standard input, `in`)
// and returns the worst exit status: 0 accepted (warnings allowed unless `strict`), 1 refused (or
// a warning under `strict`), 2 a file cannot be read. With `json`, one JSON document of every
// file's check (config_check_json.h) and the exit status, in place of the text.
int RunCheckCommand(const std::vector<std::string>& files, bool strict, std::istream& in,
                    std::ostream& out, std::ostream& err, bool json = false);

}  // namespace sim::server

#endif  // TARNWICK_SIM_CHECK_CONFIG_CHECK_H_
