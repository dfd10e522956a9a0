// `tarnwick-sim run`: plays a scenario, prints the summary, writes the JSON report.
#ifndef TARNWICK_SIM_SERVER_RUN_COMMAND_H_
#define TARNWICK_SIM_SERVER_RUN_COMMAND_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sim/report/report.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_runner.h"
#include "sim/server/exit_status.h"

namespace sim::server {

struct RunArguments {
  std::string scenario;
  std::optional<std::filesystem::path> server_dir;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> html;    // the report as a page with charts
  std::optional<std::filesystem::path> config;  // used as config.json in place of the scenario's
  std::filesystem::path plugin_library;
};

// Exit status: kOk the scenario ran with the plugin loaded; kFailed the server could not run (no
// plugin library, folder, report not written); kUsage a malformed scenario, an unreadable
// --config file or a --report or --html path that is not a regular file (nothing ran);
// kPluginNotLoaded the scenario ran but the plugin did not load; kInterrupted or kTerminated when
// SIGINT or SIGTERM stopped it (nothing written, a temporary server folder removed). A summary,
// report or page that cannot be written is kFailed, after the others were written.
ExitStatus RunCommand(const RunArguments& arguments);

// What a command that runs a scenario does first: SIGINT and SIGTERM caught, to stop the run
// between two simulated seconds (so that its session is torn down and a temporary server folder
// removed; a reader that goes away still ends the process), and a --report or --html path that
// is something other than a regular file refused, said on standard error: false.
bool PrepareRun(const std::optional<std::filesystem::path>& json,
                const std::optional<std::filesystem::path>& html);

// RunScenario, stopped by SIGINT or SIGTERM after PrepareRun: none then, said on standard error;
// the command then exits with StoppedStatus().
std::optional<report::Report> RunUnlessStopped(const scenario::Scenario& scenario,
                                               scenario::RunOptions options);
// The status of a run the signal stopped: kInterrupted for SIGINT (130), kTerminated for SIGTERM
// (143), as a shell shows a process the signal ended.
ExitStatus StoppedStatus();

// Writes the JSON report and the page of a run where asked, each saying where it went; false when
// one of them cannot be written (said on standard error).
bool WriteReportFiles(const report::Report& report,
                      const std::optional<std::filesystem::path>& json,
                      const std::optional<std::filesystem::path>& html);

// The end of a command that ran a scenario: the files written, standard output flushed (`printed`
// names what it held, for the message when it is lost), and the exit status as RunCommand's.
ExitStatus FinishRun(const report::Report& report, const std::optional<std::filesystem::path>& json,
                     const std::optional<std::filesystem::path>& html, std::string_view printed);

// Whether everything printed on standard output so far reached it (a full disk or a closed pipe
// loses it); when not, says so on standard error, naming `what` was lost ("the summary").
bool StandardOutputWritten(std::string_view what);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_RUN_COMMAND_H_
