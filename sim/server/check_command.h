// `tarnwick-sim check FILE...`: the files it is given ("-" is standard input) read within
// tarnwick-sim's limits, each judged by the config check (sim/check), printed as text or as one
// JSON document, and the exit status. The check in a browser page (sim/web) answers through the
// same code.
#ifndef TARNWICK_SIM_SERVER_CHECK_COMMAND_H_
#define TARNWICK_SIM_SERVER_CHECK_COMMAND_H_

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "sim/check/config_check.h"
#include "sim/server/exit_status.h"

namespace sim::server {

// What `check` prints of the files it judges, a file at a time: each file's check as text, and
// each file it cannot read on `err`; with `json`, one JSON document of them all
// (config_check_json.h) and the exit status, in place of the text, once Finish is called.
class CheckReport {
 public:
  CheckReport(bool strict, bool json, std::ostream& out, std::ostream& err);
  CheckReport(const CheckReport&) = delete;
  CheckReport& operator=(const CheckReport&) = delete;

  // The check of a file, shown under `name`.
  void Add(const std::string& name, const check::ConfigCheck& check);
  // A file that cannot be read, and why: "cannot read the config file x.json: it is ...".
  void AddUnreadable(const std::string& name, const std::string& why);
  // Writes the JSON document (with `json`); returns the worst exit status of the files: kOk
  // accepted (warnings allowed unless `strict`), kFailed refused (or a warning under `strict`),
  // kUsage a file cannot be read.
  ExitStatus Finish();

 private:
  bool strict_;
  bool json_;
  std::ostream& out_;
  std::ostream& err_;
  ExitStatus worst_ = ExitStatus::kOk;
  nlohmann::ordered_json checked_ = nlohmann::ordered_json::array();
};

// Prints the check of each file ("-" is standard input, `in`) and returns the worst exit status:
// kOk accepted (warnings allowed unless `strict`), kFailed refused (or a warning under `strict`),
// kUsage a file cannot be read. With `json`, one JSON document of every file's check
// (config_check_json.h) and the exit status, in place of the text.
ExitStatus RunCheckCommand(const std::vector<std::string>& files, bool strict, std::istream& in,
                           std::ostream& out, std::ostream& err, bool json = false);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_CHECK_COMMAND_H_
