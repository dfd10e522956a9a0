// rcon_echo: an RCON server that answers every command with "echo: <command>". It lets the
// end-to-end client script be tried against the real server code without the whole simulation.
//
// Usage: TARNWICK_RCON_PASSWORD=... rcon_echo [port]   (port 0 or none: a free one)
// Prints "listening <port>" once ready; runs until SIGINT or SIGTERM.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "sim/platform/signals.h"
#include "sim/rcon/rcon_packet.h"
#include "sim/rcon/rcon_server.h"

int main(int argc, char** argv) {
  using sim::rcon::RconServer;
  const char* password = std::getenv("TARNWICK_RCON_PASSWORD");
  sim::rcon::RconServerOptions options;
  options.password = password != nullptr ? password : "";
  options.port = static_cast<std::uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0);
  options.log = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  try {
    RconServer server(std::move(options));
    server.SetCommandHandler(
        [&server](RconServer::ConnectionId connection, std::int32_t id, std::string_view body) {
          server.Reply(connection, id, sim::rcon::kRconResponseValue, "echo: " + std::string(body));
        });
    sim::platform::CatchStopSignals();
    std::printf("listening %u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    while (!sim::platform::StopSignalName()) server.Poll(100);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rcon_echo: %s\n", error.what());
    return 1;
  }
  return 0;
}
