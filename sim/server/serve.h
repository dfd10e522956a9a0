// `tarnwick-sim serve`: the simulated dedicated server in real time. The plugin loads from the
// server folder, a living population keeps it busy, the host timer runs every second, the local
// admin types console commands on stdin and remote admins use RCON on loopback.
#ifndef TARNWICK_SIM_SERVER_SERVE_H_
#define TARNWICK_SIM_SERVER_SERVE_H_

#include <cstdint>
#include <filesystem>
#include <optional>

#include "sim/server/exit_status.h"

namespace sim::server {

struct ServeOptions {
  std::optional<std::filesystem::path> server_dir;  // none: a temporary folder, removed at exit
  std::size_t creatures = 500;
  std::optional<std::uint64_t> seed;  // none: from the clock (and printed)
  std::uint16_t rcon_port = 27020;    // 0: any free port (printed)
  std::optional<std::filesystem::path> rcon_password_file;
  // The longest an RCON login waits for its answer after failed logins from its source.
  std::int64_t rcon_login_delay_cap_seconds = 4;
  std::filesystem::path plugin_library;
  int status_every_seconds = 5;
};

// Runs until "quit" on stdin, end of stdin, SIGINT or SIGTERM. Returns kOk when it stopped so,
// kFailed when it could not run (no RCON port, an unreadable password file) or its console could
// not be written.
ExitStatus Serve(const ServeOptions& options);

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_SERVE_H_
