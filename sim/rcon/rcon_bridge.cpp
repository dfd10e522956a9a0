/*
 * Maps each RCON connection id to a game connection named rcon-<id>, opened on its first command.
 * Commands run through the host, and the game's queued replies go back to the peer found by that
 * name. Closed undoes the mapping.
 */
#include "sim/rcon/rcon_bridge.h"

#include "sim/game/game.h"
#include "sim/host/host.h"

namespace sim::rcon {

RconBridge::RconBridge(RconServer& server) : server_(server) {
  server_.SetCommandHandler(
      [this](RconServer::ConnectionId connection, std::int32_t request_id, std::string_view body) {
        Handle(connection, request_id, body);
      });
  server_.SetCloseHandler([this](RconServer::ConnectionId connection) { Closed(connection); });
}

// Clearing both handlers keeps the server from calling back into a destroyed bridge.
RconBridge::~RconBridge() {
  server_.SetCommandHandler(nullptr);
  server_.SetCloseHandler(nullptr);
}

RCONClientConnection* RconBridge::GameConnection(RconServer::ConnectionId connection) {
  // operator[] makes the entry on first use, and the name goes into by_name_ so that replies
  // addressed to it find this connection.
  Peer& peer = connections_[connection];
  if (!peer.game_connection) {
    peer.name = "rcon-" + std::to_string(connection);
    peer.game_connection = ::sim::Game::Get().OpenRconConnection(peer.name);
    by_name_.emplace(peer.name, connection);
  }
  return peer.game_connection;
}

void RconBridge::Closed(RconServer::ConnectionId connection) {
  const auto found = connections_.find(connection);
  // A peer that never ran a command has no game connection to close.
  if (found == connections_.end()) return;
  ::sim::Game::Get().CloseRconConnection(found->second.game_connection);
  by_name_.erase(found->second.name);
  connections_.erase(found);
}

void RconBridge::Handle(RconServer::ConnectionId connection, std::int32_t request_id,
                        std::string_view body) {
  ++commands_;
  RCONClientConnection* game_connection = GameConnection(connection);
  const ::sim::Dispatch result =
      ::sim::Host::Get().commands().Rcon(game_connection, request_id, body);
  bool answered = false;
  // Replies for every connection are taken and routed here, and those naming no known peer are
  // dropped. Only a reply to this connection with this request id counts as its answer.
  for (const ::sim::RconReply& reply : ::sim::Game::Get().TakeRconReplies()) {
    const auto peer = by_name_.find(reply.connection);
    if (peer == by_name_.end()) continue;
    server_.Reply(peer->second, reply.id, reply.type, reply.body);
    answered = answered || (peer->second == connection && reply.id == request_id);
  }
  if (answered) return;
  // Every request gets an answer, so that a client waiting for its id does not hang.
  if (result == ::sim::Dispatch::kUnknown) {
    server_.Reply(connection, request_id, kRconResponseValue, kUnknownReply);
  } else {
    server_.Reply(connection, request_id, kRconResponseValue, "");
  }
}

}  // namespace sim::rcon
