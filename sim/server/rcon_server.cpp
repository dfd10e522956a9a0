#include "sim/server/rcon_server.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "sim/server/socket_platform.h"

namespace tarnwick::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Per-Poll budgets that keep one busy listener or peer from holding up the game loop.
constexpr int kMaxAcceptsPerPoll = 64;
constexpr std::size_t kMaxReadPerPoll = 64 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;

std::string Describe(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

struct RconServer::Connection {
  enum class State {
    kOpen,
    kClosing,  // sends what is queued, reads nothing more, then closes
    kDead,     // closes at the end of this Poll without sending anything else
  };

  ConnectionId id = 0;
  SocketHandle fd = kNoSocket;
  std::string peer;
  RconDecoder decoder;
  std::string out;
  std::size_t out_sent = 0;  // bytes of `out` already written to the socket
  bool authenticated = false;
  State state = State::kOpen;
  Clock::time_point closing_deadline;

  std::size_t pending() const { return out.size() - out_sent; }
};

RconServer::RconServer(RconServerOptions options) : options_(std::move(options)) {
  if (options_.password.empty()) {
    throw std::invalid_argument(
        "RCON needs an admin password: none is set, so the RCON server does not start");
  }
  if (options_.max_connections == 0) {
    throw std::invalid_argument("RCON max_connections must be at least 1");
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options_.port);
  if (inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1) {
    throw std::invalid_argument("RCON listen address is not an IPv4 address: " + options_.address);
  }
  const std::string where = options_.address + ":" + std::to_string(options_.port);

  listen_fd_ = OpenStreamSocket();
  if (listen_fd_ == kNoSocket) {
    throw std::system_error(SocketError(), std::generic_category(), "RCON: cannot open a socket");
  }
  AllowQuickRebind(listen_fd_);
  if (bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, SOMAXCONN) != 0) {
    const int error = SocketError();
    CloseSocket(listen_fd_);
    throw std::system_error(error, std::generic_category(), "RCON: cannot listen on " + where);
  }
  sockaddr_in bound{};
  socklen_t bound_size = sizeof(bound);
  if (getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0) {
    const int error = SocketError();
    CloseSocket(listen_fd_);
    throw std::system_error(error, std::generic_category(), "RCON: cannot read the bound port");
  }
  port_ = ntohs(bound.sin_port);
  Log("RCON listening on " + Describe(bound));
}

RconServer::~RconServer() {
  for (auto& [id, connection] : connections_) CloseSocket(connection->fd);
  CloseSocket(listen_fd_);
  WipeSecret(options_.password.data(), options_.password.size());
}

void RconServer::SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

void RconServer::Log(std::string_view line) const {
  if (options_.log) options_.log(line);
}

void RconServer::Poll(int timeout_ms) {
  std::vector<pollfd> fds;
  std::vector<ConnectionId> ids;  // ids[i] belongs to fds[i + 1]
  fds.reserve(connections_.size() + 1);
  ids.reserve(connections_.size());
  fds.push_back({listen_fd_, POLLIN, 0});
  for (const auto& [id, connection] : connections_) {
    short events = 0;
    if (connection->state == Connection::State::kOpen) events |= POLLIN;
    if (connection->pending() > 0) events |= POLLOUT;
    fds.push_back({connection->fd, events, 0});
    ids.push_back(id);
  }

  // A signal must not stretch the wait past the caller's budget, so the remaining time is
  // recomputed after each interruption.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  int ready = 0;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    ready = PollSockets(fds.data(), fds.size(),
                        static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready >= 0) break;
    const int error = SocketError();
    if (!IsInterrupted(error)) {
      Log("RCON poll failed: " + SocketErrorText(error));
      ready = 0;
      break;
    }
    if (Clock::now() >= deadline) {
      ready = 0;
      break;
    }
  }

  if (ready > 0) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const short revents = fds[i + 1].revents;
      if (revents == 0) continue;
      const auto found = connections_.find(ids[i]);
      if (found == connections_.end()) continue;
      Connection& connection = *found->second;
      if (revents & POLLNVAL) {
        Drop(connection, "socket is no longer valid");
      } else if (connection.state == Connection::State::kOpen &&
                 (revents & (POLLIN | POLLHUP | POLLERR))) {
        // A hang-up may still leave requests to read; recv reports the error or end itself.
        ReadFrom(connection);
      } else if (revents & POLLERR) {
        Drop(connection, "socket error");
      }
    }
    // Accepted after the reads so a new connection is first polled on the next call.
    if (fds[0].revents & POLLIN) AcceptNew();
  }

  // Replies queued by handlers just now, or by Reply() between polls, go out without waiting for
  // another round of poll.
  for (auto& [id, connection] : connections_) {
    if (connection->state != Connection::State::kDead && connection->pending() > 0) {
      Flush(*connection);
    }
  }
  CloseFinished();
}

void RconServer::AcceptNew() {
  for (int i = 0; i < kMaxAcceptsPerPoll; ++i) {
    sockaddr_in address{};
    const SocketHandle fd = AcceptConnection(listen_fd_, &address);
    if (fd == kNoSocket) {
      const int error = SocketError();
      if (IsInterrupted(error) || IsConnectionAbortedOnAccept(error)) continue;
      if (!IsWouldBlock(error)) Log("RCON accept failed: " + SocketErrorText(error));
      return;
    }
    const std::string peer = Describe(address);
    if (connections_.size() >= options_.max_connections) {
      Log("RCON refused " + peer + ": connection limit reached");
      CloseSocket(fd);
      continue;
    }
    const int one = 1;
    // Replies are small and complete; waiting to coalesce them only adds latency.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
    auto connection = std::make_unique<Connection>();
    connection->id = next_id_++;
    connection->fd = fd;
    connection->peer = peer;
    Log("RCON connection " + std::to_string(connection->id) + " from " + peer);
    connections_.emplace(connection->id, std::move(connection));
  }
}

void RconServer::ReadFrom(Connection& connection) {
  char buffer[kReadChunk];
  std::size_t total = 0;
  while (connection.state == Connection::State::kOpen && total < kMaxReadPerPoll) {
    const std::ptrdiff_t got = ReceiveSome(connection.fd, buffer, sizeof(buffer));
    if (got < 0) {
      const int error = SocketError();
      if (IsInterrupted(error)) continue;
      if (!IsWouldBlock(error)) Drop(connection, SocketErrorText(error));
      return;
    }
    if (got == 0) {
      connection.state = Connection::State::kDead;
      Log("RCON connection " + std::to_string(connection.id) + " from " + connection.peer +
          " closed by the peer");
      return;
    }
    total += static_cast<std::size_t>(got);
    connection.decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    RconPacket packet;
    for (;;) {
      if (connection.state != Connection::State::kOpen) return;
      const RconDecoder::Status status = connection.decoder.Next(packet);
      if (status == RconDecoder::Status::kNeedMore) break;
      if (status == RconDecoder::Status::kError) {
        Drop(connection, std::string("malformed packet: ") +
                             std::string(RconDecodeErrorName(connection.decoder.error())));
        return;
      }
      HandlePacket(connection, packet);
    }
  }
}

void RconServer::HandlePacket(Connection& connection, const RconPacket& packet) {
  if (packet.type == kRconAuth) {
    HandleAuth(connection, packet);
    return;
  }
  if (!connection.authenticated) {
    RefuseAndClose(connection, kRconAuthFailedId, "request before login");
    return;
  }
  switch (packet.type) {
    case kRconExecCommand:
      if (handler_) {
        handler_(connection.id, packet.id, packet.body);
      } else {
        Queue(connection, packet.id, kRconResponseValue, "");
      }
      return;
    case kRconResponseValue:
      // Clients send an empty RESPONSE_VALUE after a command and wait for it to come back: the
      // echo follows every reply given so far, which tells them a split reply is complete.
      Queue(connection, packet.id, kRconResponseValue, "");
      return;
    default:
      Drop(connection, "unknown packet type " + std::to_string(packet.type));
  }
}

void RconServer::HandleAuth(Connection& connection, const RconPacket& packet) {
  if (PasswordMatches(packet.body)) {
    connection.authenticated = true;
    // Source servers send an empty RESPONSE_VALUE ahead of the AUTH_RESPONSE; clients expect it.
    Queue(connection, packet.id, kRconResponseValue, "");
    Queue(connection, packet.id, kRconAuthResponse, "");
    Log("RCON connection " + std::to_string(connection.id) + " logged in");
    return;
  }
  connection.authenticated = false;
  // Both packets carry the failure id: a client that takes the first packet as the answer must
  // not read a failed login as a success.
  Queue(connection, kRconAuthFailedId, kRconResponseValue, "");
  RefuseAndClose(connection, kRconAuthFailedId, "wrong password");
}

void RconServer::RefuseAndClose(Connection& connection, std::int32_t id, std::string_view why) {
  Queue(connection, id, kRconAuthResponse, "");
  if (connection.state != Connection::State::kOpen) return;
  connection.state = Connection::State::kClosing;
  connection.closing_deadline = Clock::now() + std::chrono::milliseconds(kClosingGraceMs);
  Log("RCON connection " + std::to_string(connection.id) + " from " + connection.peer +
      " refused: " + std::string(why));
}

bool RconServer::Reply(ConnectionId connection_id, std::int32_t request_id, std::int32_t type,
                       std::string_view body) {
  const auto found = connections_.find(connection_id);
  if (found == connections_.end()) return false;
  Connection& connection = *found->second;
  if (connection.state != Connection::State::kOpen || !connection.authenticated) return false;
  if (body.find('\0') != std::string_view::npos) return false;
  std::size_t offset = 0;
  do {
    Queue(connection, request_id, type, body.substr(offset, kRconMaxBodySize));
    offset += kRconMaxBodySize;
  } while (offset < body.size() && connection.state == Connection::State::kOpen);
  return connection.state == Connection::State::kOpen;
}

bool RconServer::Disconnect(ConnectionId connection_id) {
  const auto found = connections_.find(connection_id);
  if (found == connections_.end() || found->second->state != Connection::State::kOpen) {
    return false;
  }
  Connection& connection = *found->second;
  connection.state = Connection::State::kClosing;
  connection.closing_deadline = Clock::now() + std::chrono::milliseconds(kClosingGraceMs);
  Log("RCON connection " + std::to_string(connection.id) + " closed by the server");
  return true;
}

void RconServer::Queue(Connection& connection, std::int32_t id, std::int32_t type,
                       std::string_view body) {
  if (connection.state == Connection::State::kDead) return;
  // Sent bytes are cut off before appending, so `out` stays near the size of what is pending.
  if (connection.out_sent > 0 && connection.out_sent * 2 >= connection.out.size()) {
    connection.out.erase(0, connection.out_sent);
    connection.out_sent = 0;
  }
  EncodeRconPacket(RconPacket{id, type, std::string(body)}, connection.out);
  if (connection.pending() > options_.max_pending_output) {
    Drop(connection, "peer does not read its replies");
  }
}

void RconServer::Flush(Connection& connection) {
  while (connection.pending() > 0) {
    const std::ptrdiff_t sent =
        SendSome(connection.fd, connection.out.data() + connection.out_sent, connection.pending());
    if (sent < 0) {
      const int error = SocketError();
      if (IsInterrupted(error)) continue;
      if (!IsWouldBlock(error)) Drop(connection, SocketErrorText(error));
      return;
    }
    connection.out_sent += static_cast<std::size_t>(sent);
  }
  connection.out.clear();
  connection.out_sent = 0;
}

void RconServer::Drop(Connection& connection, std::string_view why) {
  if (connection.state == Connection::State::kDead) return;
  connection.state = Connection::State::kDead;
  Log("RCON connection " + std::to_string(connection.id) + " from " + connection.peer +
      " dropped: " + std::string(why));
}

void RconServer::CloseFinished() {
  const auto now = Clock::now();
  for (auto it = connections_.begin(); it != connections_.end();) {
    Connection& connection = *it->second;
    const bool closing_done = connection.state == Connection::State::kClosing &&
                              (connection.pending() == 0 || now >= connection.closing_deadline);
    if (connection.state == Connection::State::kDead) {
      CloseSocket(connection.fd);
    } else if (closing_done) {
      // Half-close first and take what the peer already sent: closing with unread input makes
      // the kernel answer with a reset, which can destroy the last reply before the peer reads it.
      ShutdownSend(connection.fd);
      char sink[4096];
      for (std::size_t drained = 0; drained < kMaxReadPerPoll;) {
        const std::ptrdiff_t got = ReceiveSome(connection.fd, sink, sizeof(sink));
        if (got < 0 && IsInterrupted(SocketError())) continue;
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
      }
      CloseSocket(connection.fd);
    } else {
      ++it;
      continue;
    }
    it = connections_.erase(it);
  }
}

bool RconServer::PasswordMatches(std::string_view attempt) const {
  const std::string& secret = options_.password;
  // The loop runs over the attempt, whose length the peer knows already, and touches the secret
  // at every step whatever matched before, so its time tells nothing about the secret.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < attempt.size(); ++i) {
    difference = difference | static_cast<unsigned char>(attempt[i] ^ secret[i % secret.size()]);
  }
  const bool same_length = attempt.size() == secret.size();
  return difference == 0 && same_length;
}

}  // namespace tarnwick::sim
