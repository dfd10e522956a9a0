// What the plugin makes of a config.json, judged by the plugin's own reader and checks (the code
// "tw.reload" runs), followed by the lint. `tarnwick-sim check` prints it; `run` and `serve`
// record it for the config in force at start and after each write of the file.
#ifndef TARNWICK_SIM_SERVER_CONFIG_CHECK_H_
#define TARNWICK_SIM_SERVER_CONFIG_CHECK_H_

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace sim::server {

struct ConfigCheck {
  enum class Verdict {
    kAccepted,    // "tw.reload" takes it
    kRefused,     // "tw.reload" refuses it: not JSON, or a value its readers would refuse
    kMissing,     // no file
    kUnreadable,  // a file that cannot be opened (a folder, no permission)
  };
  Verdict verdict = Verdict::kMissing;
  bool not_json = false;  // refused because the text is not valid JSON
  // Why it is refused or unreadable, as the plugin logs it ("Can't open config.json", the JSON
  // library's parse error, or the first problem).
  std::string reason;
  // Every value the plugin's readers would refuse, in the plugin's words.
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
};

ConfigCheck CheckConfigFile(const std::filesystem::path& path);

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

// `tarnwick-sim check FILE`: prints the check of FILE and returns the exit status: 0 accepted
// (warnings allowed unless `strict`), 1 refused (or a warning under `strict`), 2 FILE cannot be
// read.
int RunCheckCommand(const std::filesystem::path& file, bool strict, std::ostream& out,
                    std::ostream& err);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_CONFIG_CHECK_H_
