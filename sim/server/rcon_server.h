// A Source RCON server for a game loop: non-blocking sockets driven by Poll(), no threads.
//
// Login is SERVERDATA_AUTH with the admin password. Until it succeeds a connection can do nothing
// else; a wrong password or any other request first closes it. After login every EXECCOMMAND is
// handed to the owner's command handler, and the owner answers with Reply(), at once or later.
//
// Not thread-safe: construct, Poll, Reply and the rest must all be called from one thread (the
// game loop). The handler runs inside Poll and may call Reply and Disconnect, but not Poll. An
// exception from the handler leaves Poll; the command counts as handled and the server stays
// usable, but replies queued in that call wait for the next Poll.

#ifndef TARNWICK_SIM_SERVER_RCON_SERVER_H_
#define TARNWICK_SIM_SERVER_RCON_SERVER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sim/server/rcon_packet.h"
#include "sim/server/socket_handle.h"

namespace tarnwick::sim {

struct RconServerOptions {
  // The admin password. Required: there is no default, and an empty one refuses to start.
  std::string password;
  // IPv4 address to listen on. Loopback unless the owner asks for more.
  std::string address = "127.0.0.1";
  // 0 picks a free port; RconServer::port() tells which.
  std::uint16_t port = 0;
  // Connections past this many are accepted and closed at once.
  std::size_t max_connections = 64;
  // Replies a peer has not read yet, per connection; past this the peer is dropped rather than
  // letting a client that never reads grow the server's memory.
  std::size_t max_pending_output = 1024 * 1024;
  // Receives one line per connection event (accepted, logged in, login failed, dropped and why).
  // Lines never hold the password or command bodies. May be empty.
  std::function<void(std::string_view)> log;
};

class RconServer {
 public:
  // How long a closing connection may wait for its peer to take the last replies.
  static constexpr int kClosingGraceMs = 2000;

  // Ids are never reused, so a late Reply for a closed connection cannot reach a newer peer.
  using ConnectionId = std::uint64_t;
  using CommandHandler =
      std::function<void(ConnectionId connection, std::int32_t request_id, std::string_view body)>;

  // Opens the listening socket. Throws std::invalid_argument for an empty password, an address
  // that is not IPv4 dotted-quad or max_connections of 0, and std::system_error when the socket
  // cannot be opened, bound or listened on (e.g. the port is taken).
  explicit RconServer(RconServerOptions options);
  // Closes every connection and the listener; queued replies not yet sent are dropped.
  ~RconServer();

  RconServer(const RconServer&) = delete;
  RconServer& operator=(const RconServer&) = delete;

  // Called for each EXECCOMMAND of a logged-in connection, in the order received. Without a
  // handler such commands get an empty RESPONSE_VALUE so clients do not wait for nothing.
  void SetCommandHandler(CommandHandler handler);

  // The port the listener is bound to (the chosen one when options.port was 0).
  std::uint16_t port() const { return port_; }

  // Waits at most `timeout_ms` (0: do not wait; negative is taken as 0) for socket activity, then
  // accepts new connections, reads and handles complete requests, and sends queued replies as far
  // as the peers take them. Each connection's share of one call is bounded, so a flooding peer
  // cannot hold up the loop; idle or half-sent peers cost nothing. Socket errors of one connection
  // close that connection only.
  void Poll(int timeout_ms);

  // Queues `body` for `connection` as packets of `type` carrying `request_id`. A body longer than
  // one frame is split into consecutive frames with the same id and type; an empty body is one
  // empty frame. Returns false, queueing nothing, when the connection is gone, closing or not
  // logged in, or the body holds a NUL byte; and false when the reply pushes the connection's
  // unsent output past max_pending_output, which drops it. The bytes go out during Poll.
  bool Reply(ConnectionId connection, std::int32_t request_id, std::int32_t type,
             std::string_view body);

  // Closes `connection` once its queued replies went out (or kClosingGraceMs later, if the peer
  // does not read them), during the current or a later Poll. Returns false when it is not open.
  bool Disconnect(ConnectionId connection);

  // Open connections, logged in or not (those closing after a failed login included).
  std::size_t connection_count() const { return connections_.size(); }

 private:
  struct Connection;

  void Log(std::string_view line) const;
  void AcceptNew();
  void ReadFrom(Connection& connection);
  void HandlePacket(Connection& connection, const RconPacket& packet);
  void HandleAuth(Connection& connection, const RconPacket& packet);
  void RefuseAndClose(Connection& connection, std::int32_t id, std::string_view why);
  void Queue(Connection& connection, std::int32_t id, std::int32_t type, std::string_view body);
  void Flush(Connection& connection);
  void Drop(Connection& connection, std::string_view why);
  void CloseFinished();
  bool PasswordMatches(std::string_view attempt) const;

  RconServerOptions options_;
  SocketHandle listen_fd_ = kNoSocket;
  std::uint16_t port_ = 0;
  CommandHandler handler_;
  ConnectionId next_id_ = 1;
  // Ordered by id, so connections are served in the order they arrived.
  std::map<ConnectionId, std::unique_ptr<Connection>> connections_;
};

}  // namespace tarnwick::sim

#endif  // TARNWICK_SIM_SERVER_RCON_SERVER_H_
