// The command line of tarnwick-sim: `check`, `run` and `serve`, each with --help, and --version.
#ifndef TARNWICK_SIM_SERVER_CLI_H_
#define TARNWICK_SIM_SERVER_CLI_H_

namespace sim::server {

// Parses the command line and runs the command. Returns the exit status: the command's own, 0 for
// --help and --version, 2 for any usage error (unknown command or option, missing or malformed
// value).
int RunCommandLine(int argc, char** argv);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_CLI_H_
