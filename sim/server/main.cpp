// tarnwick-sim: the simulated dedicated server.
//
//   tarnwick-sim check CONFIG.json [--strict]
//   tarnwick-sim run SCENARIO.json [--server-dir DIR] [--report FILE] [--html FILE]
//                    [--config FILE]
//   tarnwick-sim serve [--server-dir DIR] [--creatures N] [--seed S] [--rcon-port P]
//                      [--rcon-password-file FILE] [--rcon-ban-seconds N]
//   tarnwick-sim --version | --help | COMMAND --help
//
// Exit status: each command's own (see its --help); 2 for any usage error.
#include <exception>
#include <iostream>

#include "sim/server/cli.h"

int main(int argc, char** argv) {
  try {
    return sim::server::RunCommandLine(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "tarnwick-sim: " << error.what() << "\n";
    return 1;
  }
}
