// What the plugin makes of a config.json, judged by the plugin's own reader and checks (the code
// "tw.reload" runs), followed by the lint of its text and of its settings, and its rendering as
// text (PrintConfigCheck) and JSON (config_check_json.h). `tarnwick-sim check`
// (sim/server/check_command.h) prints it; `run` and `serve` record it for the config in force at
// start and after each write of the file.
#ifndef TARNWICK_SIM_CHECK_CONFIG_CHECK_H_
#define TARNWICK_SIM_CHECK_CONFIG_CHECK_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/check/config_text_lint.h"
#include "sim/check/findings.h"

namespace sim::check {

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
  // Every value the plugin's readers would refuse, in the plugin's words: the first kShownFindings
  // of them, and how many more there are. A file of millions of wrong entries costs no more.
  std::vector<std::string> problems;
  std::size_t more_problems = 0;
  // Beside each of `problems` (empty where there is nothing to add): what to write instead of a
  // value of the wrong type, "write 300 without quotes", "write true without quotes".
  std::vector<std::string> advice;
  // For a document that parses but is refused: what the plugin, which loads with it at server
  // start, then stops doing and what goes on, a line for the culling and one for the mating gate.
  std::vector<std::string> consequences;
  // The first kShownFindings warnings, and how many more there are.
  std::vector<std::string> warnings;
  std::size_t more_warnings = 0;
  // What the check cannot verify here (a mod's path), and what a number means where the admin
  // may have meant another unit (IntervalToKill in seconds, CheckForEggsRange in game units):
  // never a mistake, not counted by --strict. The first kShownFindings, and how many more.
  std::vector<std::string> notes;
  std::size_t more_notes = 0;
  // Every IgnoreDinos entry the warnings kept offer, in their order.
  std::vector<std::string> offered;
  // kUnreadable because the check ran out of memory holding the file's values; `reason` says
  // how many there are.
  bool out_of_memory = false;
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
// valid JSON (line 3, column 5): syntax error ..." (or why the check could not judge it); empty
// when the file does not stop it.
std::string LoadBlocker(const ConfigCheck& check);

// The verdict in one line: "accepted by the plugin, 2 warnings", "refused by the plugin: <the
// first reason>", or why the file stops the plugin from starting.
std::string VerdictLine(const ConfigCheck& check);

// The verdict, what the plugin does with such a file, its problems, the warnings and the notes,
// one line each (past kShownFindings problems or warnings, a line with how many more), every line
// starting with `indent`.
void PrintConfigCheck(const ConfigCheck& check, std::ostream& out, const std::string& indent);

}  // namespace sim::check

#endif  // TARNWICK_SIM_CHECK_CONFIG_CHECK_H_
