// The exit statuses of tarnwick-sim's commands (and of tarnwick-settings), one table for all of
// them: every command returns one of these names, never a number of its own. README's table of
// exit statuses is written from kExitStatuses (tarnwick-settings prints it as JSON,
// scripts/exit_status_table.py writes the table; the ctest readme_exit_statuses_current fails
// while the two differ). A new status is its name here and its row below.
#ifndef TARNWICK_SIM_SERVER_EXIT_STATUS_H_
#define TARNWICK_SIM_SERVER_EXIT_STATUS_H_

#include <array>
#include <cstddef>

namespace sim::server {

enum class ExitStatus : int {
  kOk = 0,
  kFailed = 1,           // refused, a warning under --strict, or an output not written
  kUsage = 2,            // a bad command line, or an input refused before anything ran
  kPluginNotLoaded = 3,  // the run went on without the plugin
  kInterrupted = 130,    // 128 + SIGINT, as a shell shows a process a signal ended
  kTerminated = 143,     // 128 + SIGTERM
};

// What a status means to whoever runs the command: one line, in Markdown, for README's table.
struct ExitStatusRow {
  ExitStatus status;
  const char* meaning;
};

inline constexpr std::array<ExitStatusRow, 6> kExitStatuses = {{
    {ExitStatus::kOk,
     "`check`: every file accepted (with warnings only without `--strict`); `classes`: a "
     "creature found; `run`, `preview`: ran with the plugin loaded; `serve`: stopped (`quit`, "
     "end of input, SIGINT or SIGTERM); `--help`, `--version` printed"},
    {ExitStatus::kFailed,
     "`check`: the plugin would refuse a file, or a warning under `--strict`; `classes`: none "
     "found; `run`, `preview`, `serve`: the server could not run (no plugin library, a folder "
     "not writable; for `serve`, the RCON port taken or the password file unreadable); any "
     "command: an output "
     "not written (standard output, `--report`, `--html`), or an error it did not expect, said "
     "on standard error"},
    {ExitStatus::kUsage,
     "a bad command line, or an input refused before anything ran: a file not read (missing, "
     "not a regular file, too large or nested too deep), a malformed scenario, a `--report` or "
     "`--html` that is not a regular file"},
    {ExitStatus::kPluginNotLoaded,
     "`run`, `preview`: the scenario ran but the plugin did not load (why is said on standard "
     "error)"},
    {ExitStatus::kInterrupted,
     "`run`, `preview`: stopped by SIGINT (Ctrl-C): nothing written, a temporary server folder "
     "removed"},
    {ExitStatus::kTerminated, "`run`, `preview`: stopped by SIGTERM, as by SIGINT"},
}};

// The number the process exits with.
constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

// Each status once, in ascending order, so that the table reads as a list of distinct codes.
constexpr bool Ascending(const decltype(kExitStatuses)& rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (ExitCode(rows[i - 1].status) >= ExitCode(rows[i].status)) return false;
  }
  return true;
}
static_assert(Ascending(kExitStatuses), "kExitStatuses lists each status once, in order");

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_EXIT_STATUS_H_
