// Joins the RCON server to the simulated host: each TCP connection becomes one of the game's RCON
// client connections, each command is run through the host's RCON command registry, and the
// replies the plugin sent through the game go back to the peer with their request ids.
#ifndef TARNWICK_SIM_SERVER_RCON_BRIDGE_H_
#define TARNWICK_SIM_SERVER_RCON_BRIDGE_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "sim/game/objects.h"
#include "sim/server/rcon_server.h"

namespace tarnwick::sim {

class RconBridge {
 public:
  // `server` must outlive the bridge. Installs itself as the server's command handler.
  explicit RconBridge(RconServer& server);

  std::uint64_t commands() const { return commands_; }
  std::uint64_t unknown_commands() const { return unknown_; }

  // The reply to a command no plugin registered.
  static constexpr std::string_view kUnknownReply = "Unknown command";

 private:
  void Handle(RconServer::ConnectionId connection, std::int32_t request_id, std::string_view body);
  RCONClientConnection* GameConnection(RconServer::ConnectionId connection);

  RconServer& server_;
  // The game's connection objects live as long as the game; a closed peer's stays unused.
  std::map<RconServer::ConnectionId, RCONClientConnection*> connections_;
  std::map<std::string, RconServer::ConnectionId, std::less<>> by_name_;
  std::uint64_t commands_ = 0;
  std::uint64_t unknown_ = 0;
};

}  // namespace tarnwick::sim

#endif  // TARNWICK_SIM_SERVER_RCON_BRIDGE_H_
