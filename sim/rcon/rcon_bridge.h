// Joins the RCON server to the simulated host: each TCP connection becomes one of the game's RCON
// client connections, each command is run through the host's RCON command registry, and the
// replies the plugin sent through the game go back to the peer with their request ids. When the
// peer is gone, so is its game connection (freed at the game's next CollectGarbage).
#ifndef TARNWICK_SIM_RCON_RCON_BRIDGE_H_
#define TARNWICK_SIM_RCON_RCON_BRIDGE_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "sim/game/objects.h"
#include "sim/rcon/rcon_server.h"

namespace sim::rcon {

class RconBridge {
 public:
  // `server` must outlive the bridge. Installs itself as the server's command and close handler;
  // the destructor takes both away again (the game connections of peers still open stay with the
  // game, which frees every object at its Reset).
  explicit RconBridge(RconServer& server);
  ~RconBridge();

  RconBridge(const RconBridge&) = delete;
  RconBridge& operator=(const RconBridge&) = delete;

  std::uint64_t commands() const { return commands_; }

  // The reply to a command no plugin registered.
  static constexpr std::string_view kUnknownReply = "Unknown command";

 private:
  void Handle(RconServer::ConnectionId connection, std::int32_t request_id, std::string_view body);
  void Closed(RconServer::ConnectionId connection);
  RCONClientConnection* GameConnection(RconServer::ConnectionId connection);

  struct Peer {
    RCONClientConnection* game_connection = nullptr;
    std::string name;
  };

  RconServer& server_;
  // Only peers that ran a command have a game connection.
  std::map<RconServer::ConnectionId, Peer> connections_;
  std::map<std::string, RconServer::ConnectionId, std::less<>> by_name_;
  std::uint64_t commands_ = 0;
};

}  // namespace sim::rcon

#endif  // TARNWICK_SIM_RCON_RCON_BRIDGE_H_
