// A Source RCON server for a game loop: non-blocking sockets driven by Poll(), no threads.
//
// Login is SERVERDATA_AUTH with the admin password, answered with one AUTH_RESPONSE. Until it
// succeeds a connection can do nothing else; a wrong password or any other request first closes
// it. After login every EXECCOMMAND is
// handed to the owner's command handler, and the owner answers with Reply(), at once or later.
//
// Hostile peers cannot lock the admins out: a connection that has not sent its login within
// login_timeout, or that leaves part of a packet unsent for partial_packet_timeout, is closed;
// connections that have not logged in hold at most max_pending_logins slots, and when those are
// taken a newcomer evicts the oldest of them that has been here a second without sending its
// login. A connection is never evicted in its first second, so a client that sends its login
// within a second of connecting has it read; while every such slot holds one of those or a login
// that waits for its answer, newcomers wait in the listen backlog.
//
// Failed logins slow their source down (LoginThrottle; all of loopback is one source): a login
// from such a source waits for its answer, right password or wrong, in its connection's state,
// while Poll serves everyone else; what the peer sends behind it is held (up to a bound) and
// handled after the answer, and the connection is neither timed out nor evicted meanwhile. A
// waiting login whose peer has gone holds nothing: the end of the peer's stream is read while it
// waits, and then the first bytes of the answer, the same for either verdict, go out at once. A
// peer that closed its socket answers them with a reset, and its login is dropped there and then;
// one that only ended its side (`printf ... | nc -N`) gets the rest of its answer at its time.
// Since at most max_pending_logins logins of connected peers wait at once, a source gets at most
// that many answers per delay however many connections or addresses it uses. Logged-in
// connections are never timed out while idle.
//
// Not thread-safe: construct, Poll, Reply and the rest must all be called from one thread (the
// game loop). The handlers run inside Poll and may call Reply and Disconnect, but not Poll. An
// exception from the command handler leaves Poll; the command counts as handled and the server
// stays usable, but replies queued in that call wait for the next Poll.

#ifndef TARNWICK_SIM_RCON_RCON_SERVER_H_
#define TARNWICK_SIM_RCON_RCON_SERVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sim/platform/tcp.h"
#include "sim/rcon/log_digest.h"
#include "sim/rcon/login_throttle.h"
#include "sim/rcon/rcon_packet.h"

namespace sim::rcon {

struct RconServerOptions {
  // The admin password. Required: there is no default, and an empty one refuses to start.
  std::string password;
  // IPv4 address to listen on. Loopback unless the owner asks for more.
  std::string address = "127.0.0.1";
  // 0 picks a free port; RconServer::port() tells which.
  std::uint16_t port = 0;
  // Connections past this many are accepted and closed at once, unless one that has not logged
  // in can make room. Each is a socket the server holds and watches at every Poll: 256 stay
  // under the usual limit of 1,024 descriptors with room to spare, and leave 64 for logged-in
  // connections beside a full share of logins.
  std::size_t max_connections = 256;
  // Of those, how many may be connections that have not logged in (yet). A new connection past
  // this share evicts the oldest of them that has been here a second without sending its login;
  // while none can go (each is in its first second or has a login waiting for its answer),
  // newcomers wait in the listen backlog. At least 1; more than max_connections means all.
  // It sets both sides of the login throttle's bound: a source gets at most this many answers per
  // delay (192 every 4 s, the shortest cap serve allows: 2,880 a minute), and while logins of
  // connected peers are in flight past it, a login waits about a cap for every this many of them,
  // its own included: 1,001 / 192 x 4 s = 21 s behind 1,000 guessers at the cap of 4 s.
  std::size_t max_pending_logins = 192;
  // A connection that has not sent its login this long after it came is closed.
  std::chrono::milliseconds login_timeout{10000};
  // A connection that leaves part of a packet unsent this long is closed, logged in or not.
  std::chrono::milliseconds partial_packet_timeout{10000};
  // How failed logins slow their source down: the first delay, the cap, when a quiet source is
  // forgotten.
  LoginThrottle::Limits login_limits;
  // Replies a peer has not read yet, per connection; past this the peer is dropped rather than
  // letting a client that never reads grow the server's memory.
  std::size_t max_pending_output = 1024 * 1024;
  // Receives the server's log lines. Connection events are summed up once per log_period
  // (LogDigest); the first failure of each kind in a period (a source slowed to the cap, a
  // dropped packet, a failed login, a timeout) is written in full at once. Lines never hold the
  // password or command bodies. May be empty.
  std::function<void(std::string_view)> log;
  std::chrono::milliseconds log_period{10000};
  // The server's clock for timeouts, login delays and the log's periods; steady_clock when empty.
  // Tests move a clock of their own instead of waiting.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

class RconServer {
 public:
  // How long a closing connection may wait for its peer to take the last replies.
  static constexpr int kClosingGraceMs = 2000;

  // Ids are never reused, so a late Reply for a closed connection cannot reach a newer peer.
  using ConnectionId = std::uint64_t;
  using CommandHandler =
      std::function<void(ConnectionId connection, std::int32_t request_id, std::string_view body)>;
  using CloseHandler = std::function<void(ConnectionId connection)>;

  // Opens the listening socket. Throws std::invalid_argument for an empty password, an address
  // that is not IPv4 dotted-quad, max_connections or max_pending_logins of 0, timeouts that are
  // not positive or bad login_limits, and std::system_error when the socket cannot be opened,
  // bound or listened on (e.g. the port is taken).
  explicit RconServer(RconServerOptions options);
  // Writes the log's last summary, closes every connection and the listener; queued replies not
  // yet sent are dropped. The close handler is not called.
  ~RconServer();

  RconServer(const RconServer&) = delete;
  RconServer& operator=(const RconServer&) = delete;

  // Called for each EXECCOMMAND of a logged-in connection, in the order received. Without a
  // handler such commands get an empty RESPONSE_VALUE so clients do not wait for nothing.
  void SetCommandHandler(CommandHandler handler);

  // Called once for each connection when it is gone (closed by either side, dropped, timed out or
  // evicted), whether it logged in or not; its id is never used again. What the owner kept for
  // the connection can go then.
  void SetCloseHandler(CloseHandler handler);

  // The port the listener is bound to (the chosen one when options.port was 0).
  std::uint16_t port() const { return port_; }

  // Waits at most `timeout_ms` (0: do not wait; negative is taken as 0) for socket activity, and
  // no longer than until the next delayed login answer is due on the server's clock (or, while
  // newcomers wait in the backlog, until a connection has had its second and may make room); then
  // accepts new connections, reads and handles complete requests, answers the delayed logins
  // whose time has come, and sends queued replies as far as the peers take them. Each connection's
  // share of one call is bounded, so a flooding peer cannot hold up the loop; idle or half-sent
  // peers cost nothing. Socket errors of one connection close that connection only.
  void Poll(int timeout_ms);

  // Queues `body` for `connection` as packets of `type` carrying `request_id`. A body longer than
  // one frame is split into consecutive frames with the same id and type; an empty body is one
  // empty frame. Returns false, queueing nothing, when the connection is gone, closed by the
  // server or not logged in, or the body holds a NUL byte; and false when the reply pushes the
  // connection's unsent output past max_pending_output, which drops it. The bytes go out during
  // Poll. A peer that half-closed its side after its requests still gets the replies to them:
  // the connection closes once each request it sent before has had a Reply with its id (or
  // kClosingGraceMs after the half-close).
  bool Reply(ConnectionId connection, std::int32_t request_id, std::int32_t type,
             std::string_view body);

  // Closes `connection` once its queued replies went out (or kClosingGraceMs later, if the peer
  // does not read them), during the current or a later Poll. Returns false when it is not open.
  bool Disconnect(ConnectionId connection);

  // Open connections, logged in or not (those closing after a failed login included).
  std::size_t connection_count() const { return connections_.size(); }
  // Of those, the ones that have not logged in.
  std::size_t pending_login_count() const;
  // Of those, the ones whose login waits for its answer.
  std::size_t delayed_login_count() const;

  // What the server has done with logins and newcomers since it started.
  struct Counts {
    std::uint64_t delayed_logins = 0;    // logins that had to wait for their answer
    std::uint64_t abandoned_logins = 0;  // of those, dropped because the peer left first
    std::uint64_t evicted = 0;           // connections evicted to make room for a newcomer
  };
  const Counts& counts() const { return counts_; }

 private:
  struct Connection;
  using TimePoint = std::chrono::steady_clock::time_point;

  TimePoint Now() const;
  void Log(std::string_view line) const;
  // Counts one connection event for the log (LogDigest); `detail` may be written in full.
  void Note(std::string_view kind, std::string_view detail = {});
  // Notes that `call` ("accept", "poll") failed with the system's `error`: a failure of the
  // listener or of the wait, which no one connection owns.
  void NoteFailure(std::string_view call, int error);
  // What a socket call of `connection` came to, met in this one place: the bytes it moved, or 0
  // when there is nothing more to do now: the socket would block, the peer ended its side (the
  // connection starts closing), or the socket failed (the connection is dropped).
  std::size_t Settle(Connection& connection, const platform::IoResult& result);
  std::string Describe(const Connection& connection) const;
  // Where the next newcomer goes: a free slot, the slot of the oldest connection not logged in
  // that may be evicted (`victim`), nowhere (every slot held by logged-in connections: it is
  // refused), or not yet (it waits in the backlog until a slot frees or a connection may go).
  struct Room {
    enum Kind { kFree, kEvict, kFull, kWait } kind;
    Connection* victim;
  };
  void AcceptNew();
  Room FindRoom();
  // Reads what `connection` sent and handles its complete requests, noting a half-sent one.
  void ReadAndTrack(Connection& connection);
  void ReadFrom(Connection& connection);
  // Handles the complete requests the decoder holds, until the connection stops taking them.
  void HandleDecoded(Connection& connection);
  void TrackPartial(Connection& connection);
  void HandlePacket(Connection& connection, const RconPacket& packet);
  void HandleAuth(Connection& connection, const RconPacket& packet);
  void AnswerLogin(Connection& connection, std::int32_t request_id, bool right);
  // Answers the delayed logins whose time has come, then handles what their peers sent after.
  void AnswerDueLogins();
  // Sends the part of a delayed login's answer that is the same for either verdict, so that a
  // peer that closed its socket answers with a reset (see DropAbandonedLogins).
  void BeginVerdict(Connection& connection);
  // Drops the delayed logins whose peers reset their connection after BeginVerdict.
  void DropAbandonedLogins();
  void DropIfAbandoned(Connection& connection);
  // How long Poll may wait for sockets: no longer than until the next delayed answer is due, nor,
  // while newcomers wait in the backlog (`backlog_waits`), until a connection may be evicted.
  int WaitBudget(int timeout_ms, bool backlog_waits) const;
  // Answers with a failed AUTH_RESPONSE and closes once it went out; `kind` and `why` go to the
  // log.
  void RefuseAndClose(Connection& connection, std::string_view kind, std::string_view why);
  // Queues the AUTH_RESPONSE with `request_id`, less what BeginVerdict sent of it already.
  void QueueVerdict(Connection& connection, std::int32_t request_id);
  void QueueBytes(Connection& connection, std::string_view bytes);
  void StartClosing(Connection& connection);
  void Queue(Connection& connection, std::int32_t id, std::int32_t type, std::string_view body);
  void Flush(Connection& connection);
  // Closes at the end of this Poll without sending anything more; `kind` and `why` go to the log.
  void Drop(Connection& connection, std::string_view kind, std::string_view why);
  void CloseIdle();
  void CloseFinished();
  bool PasswordMatches(std::string_view attempt) const;

  RconServerOptions options_;
  platform::SocketHandle listen_fd_ = platform::kNoSocket;
  std::uint16_t port_ = 0;
  CommandHandler handler_;
  CloseHandler close_handler_;
  LoginThrottle throttle_;
  LogDigest digest_;
  TimePoint next_prune_{};
  Counts counts_;
  ConnectionId next_id_ = 1;
  // Ordered by id, so connections are served in the order they arrived.
  std::map<ConnectionId, std::unique_ptr<Connection>> connections_;
};

}  // namespace sim::rcon

#endif  // TARNWICK_SIM_RCON_RCON_SERVER_H_
