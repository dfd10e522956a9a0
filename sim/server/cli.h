// The command line of tarnwick-sim: `check`, `classes`, `preview`, `run` and `serve`, each with
// --help, and --version.
#ifndef TARNWICK_SIM_SERVER_CLI_H_
#define TARNWICK_SIM_SERVER_CLI_H_

#include "sim/server/exit_status.h"

namespace sim::server {

// Parses the command line and runs the command. Returns the exit status: the command's own, kOk
// for --help and --version (kFailed when they cannot be written), kUsage for any usage error
// (unknown command or option, missing or malformed value).
ExitStatus RunCommandLine(int argc, char** argv);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_CLI_H_
