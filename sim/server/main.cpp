// tarnwick-sim: the simulated dedicated server.
//
//   tarnwick-sim check CONFIG.json [--strict]
//   tarnwick-sim run SCENARIO.json [--server-dir DIR] [--report FILE] [--html FILE]
//                    [--config FILE]
//   tarnwick-sim serve [--server-dir DIR] [--creatures N] [--seed S] [--rcon-port P]
//                      [--rcon-password-file FILE] [--rcon-login-delay-cap S]
//   tarnwick-sim --version | --help | COMMAND --help
//
// Exit status: each command's own (see its --help), from the one table of sim/server/exit_status.h;
// kUsage (2) for any usage error.
#include <exception>
#include <iostream>

#include "sim/platform/console_output.h"
#include "sim/platform/standard_streams.h"
#include "sim/server/cli.h"
#include "sim/text/shown_text.h"

int main(int argc, char** argv) {
  // Before anything is opened: a standard descriptor left closed would be the next file's.
  sim::platform::HoldStandardDescriptors();
  // A Windows console shows the UTF-8 printed as the text it is, not in its own code page.
  const sim::platform::ConsoleOutput console_out(std::cout, sim::platform::StandardStream::kOutput);
  const sim::platform::ConsoleOutput console_err(std::cerr, sim::platform::StandardStream::kError);
  // Whatever any input put in the text printed (a key, a name, a command, a path), nothing of it
  // reaches the terminal as a control: each such character is shown as <U+001B> and the like.
  const sim::text::ShownOutput shown_out(std::cout);
  const sim::text::ShownOutput shown_err(std::cerr);
  try {
    return sim::server::ExitCode(sim::server::RunCommandLine(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "tarnwick-sim: " << error.what() << "\n";
    return sim::server::ExitCode(sim::server::ExitStatus::kFailed);
  }
}
