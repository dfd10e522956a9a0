/*
 * Forwards each RCON command from the server to the host's command registry, over a game
 * connection opened the first time that peer sends a command. After each command it sends back
 * every reply the game queued, routed to peers by connection name. A request that got no reply of
 * its own is still answered, either empty or with the unknown-command text.
 */
#include "sim/server/rcon_bridge.h"

#include "sim/game/game.h"
#include "sim/host/host.h"

namespace tarnwick::sim {

RconBridge::RconBridge(RconServer& server) : server_(server) {
  server_.SetCommandHandler(
      [this](RconServer::ConnectionId connection, std::int32_t request_id, std::string_view body) {
        Handle(connection, request_id, body);
      });
}

RCONClientConnection* RconBridge::GameConnection(RconServer::ConnectionId connection) {
  // operator[] inserts a null slot for a new id; the name "rcon-" plus that id lets queued replies
  // find their way back to the peer.
  auto& slot = connections_[connection];
  if (!slot) {
    const std::string name = "rcon-" + std::to_string(connection);
    slot = ::sim::Game::Get().OpenRconConnection(name);
    by_name_.emplace(name, connection);
  }
  return slot;
}

void RconBridge::Handle(RconServer::ConnectionId connection, std::int32_t request_id,
                        std::string_view body) {
  ++commands_;
  RCONClientConnection* game_connection = GameConnection(connection);
  const ::sim::Dispatch result =
      ::sim::Host::Get().commands().Rcon(game_connection, request_id, body);
  bool answered = false;
  // All queued replies are drained after each command; a reply for a name the bridge never opened
  // is dropped.
  for (const ::sim::RconReply& reply : ::sim::Game::Get().TakeRconReplies()) {
    const auto peer = by_name_.find(reply.connection);
    if (peer == by_name_.end()) continue;
    server_.Reply(peer->second, reply.id, reply.type, reply.body);
    // Only a reply to this peer with this request id counts as the answer to this request.
    answered = answered || (peer->second == connection && reply.id == request_id);
  }
  if (answered) return;
  // Every request gets an answer, so that a client waiting for its id does not hang.
  if (result == ::sim::Dispatch::kUnknown) {
    ++unknown_;
    server_.Reply(connection, request_id, kRconResponseValue, kUnknownReply);
  } else {
    server_.Reply(connection, request_id, kRconResponseValue, "");
  }
}

}  // namespace tarnwick::sim
