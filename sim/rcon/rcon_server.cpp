#include "sim/rcon/rcon_server.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "sim/platform/tcp.h"

namespace sim::rcon {
namespace {

using Clock = std::chrono::steady_clock;

// Per-Poll budgets that keep one busy listener or peer from holding up the game loop.
constexpr int kMaxAcceptsPerPoll = 64;
constexpr std::size_t kMaxReadPerPoll = 64 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
// Requests of one connection still waiting for their reply, kept so that a peer that half-closes
// gets them; a peer with more unanswered than this has only the newest kept.
constexpr std::size_t kMaxAwaitedReplies = 256;
// How often records of failed logins that lapsed are cleared out.
constexpr auto kThrottlePruneEvery = std::chrono::seconds(1);
// How long a connection that has not sent its login is kept from eviction.
constexpr auto kYoungKeptFor = std::chrono::seconds(1);
// What a peer may send behind a login that waits for its answer, held for after the answer. The
// peer is read no further past this; it has the first bytes of its answer sent at once instead, so
// that a peer that left is still found out. Over the default share of 192 waiting logins: 12 MiB.
constexpr std::size_t kMaxHeldBehindLogin = 64 * 1024;
// How many bytes of an AUTH_RESPONSE come before the request id, which tells the verdict: its size
// field, the same for either verdict since the body is empty.
constexpr std::size_t kVerdictAheadBytes = 4;

std::string Seconds(Clock::duration duration) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

}  // namespace

struct RconServer::Connection {
  enum class State {
    kOpen,
    kClosing,  // sends what is queued, reads nothing more, then closes
    kDead,     // closes at the end of this Poll without sending anything else
  };

  ConnectionId id = 0;
  platform::SocketHandle fd = platform::kNoSocket;
  std::string peer;
  LoginSource source = LoginSource::Ipv4(0);
  RconDecoder decoder;
  std::string out;
  std::size_t out_sent = 0;  // bytes of `out` already written to the socket
  bool authenticated = false;
  State state = State::kOpen;
  Clock::time_point accepted_at;
  Clock::time_point closing_deadline;
  // Since when part of a packet has been waiting for the rest (when `partial`).
  bool partial = false;
  Clock::time_point partial_since;
  // The peer ended its side: it sends nothing more, but the replies to what it sent still go.
  bool peer_finished = false;
  std::vector<std::int32_t> awaited;  // ids of commands handed on and not answered yet
  // A login that waits for its answer (its source failed to log in lately): nothing more is read
  // until `answer_at` on the server's clock, when the verdict, taken on arrival, goes out.
  bool delayed = false;
  Clock::time_point answer_at;
  std::int32_t login_id = 0;
  bool login_right = false;
  // The first kVerdictAheadBytes of the answer went out ahead of it (BeginVerdict).
  bool verdict_begun = false;

  std::size_t pending() const { return out.size() - out_sent; }
  bool live() const { return state != State::kDead; }
};

RconServer::RconServer(RconServerOptions options)
    : options_(std::move(options)),
      throttle_(options_.login_limits),
      digest_("RCON", options_.log_period, options_.log) {
  if (options_.password.empty()) {
    throw std::invalid_argument(
        "RCON needs an admin password: none is set, so the RCON server does not start");
  }
  if (options_.max_connections == 0) {
    throw std::invalid_argument("RCON max_connections must be at least 1");
  }
  if (options_.max_pending_logins == 0) {
    throw std::invalid_argument("RCON max_pending_logins must be at least 1");
  }
  if (options_.login_timeout.count() <= 0 || options_.partial_packet_timeout.count() <= 0 ||
      options_.log_period.count() <= 0) {
    throw std::invalid_argument("RCON timeouts and the log period must be longer than 0");
  }
  platform::Endpoint at{0, options_.port};
  if (!platform::ParseIpv4(options_.address, &at.address)) {
    throw std::invalid_argument("RCON listen address is not an IPv4 address: " + options_.address);
  }
  const platform::Listening listening = platform::Listen(at);
  if (listening.socket == platform::kNoSocket) {
    throw std::system_error(listening.error, std::generic_category(), "RCON: " + listening.failure);
  }
  listen_fd_ = listening.socket;
  port_ = listening.bound.port;
  Log("RCON listening on " + platform::EndpointText(listening.bound));
}

RconServer::~RconServer() {
  try {
    digest_.Finish();  // the last period's counts
  } catch (...) {
    // A log sink that fails must not take the shutdown with it.
  }
  for (auto& [id, connection] : connections_) platform::CloseSocket(connection->fd);
  platform::CloseSocket(listen_fd_);
  platform::WipeSecret(options_.password.data(), options_.password.size());
}

void RconServer::SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

void RconServer::SetCloseHandler(CloseHandler handler) { close_handler_ = std::move(handler); }

RconServer::TimePoint RconServer::Now() const {
  return options_.clock ? options_.clock() : Clock::now();
}

void RconServer::Log(std::string_view line) const {
  if (options_.log) options_.log(line);
}

void RconServer::Note(std::string_view kind, std::string_view detail) {
  digest_.Note(kind, Now(), detail);
}

void RconServer::NoteFailure(std::string_view call, int error) {
  Note(std::string(call) + " failures",
       "RCON " + std::string(call) + " failed: " + platform::SocketErrorText(error));
}

std::size_t RconServer::Settle(Connection& connection, const platform::IoResult& result) {
  switch (result.kind) {
    case platform::IoResult::kDone:
      return result.bytes;
    case platform::IoResult::kWouldBlock:
      return 0;
    case platform::IoResult::kClosed:
      // The peer has said all it will; what it asked before is still answered. A login that waits
      // keeps the connection open for its answer, if the peer is still there to take it.
      connection.peer_finished = true;
      if (connection.delayed) {
        BeginVerdict(connection);
      } else {
        StartClosing(connection);
      }
      return 0;
    case platform::IoResult::kFailed:
      Drop(connection, "dropped", platform::SocketErrorText(result.error));
      return 0;
  }
  return 0;
}

std::string RconServer::Describe(const Connection& connection) const {
  return "RCON connection " + std::to_string(connection.id) + " from " + connection.peer;
}

std::size_t RconServer::pending_login_count() const {
  return static_cast<std::size_t>(std::count_if(
      connections_.begin(), connections_.end(),
      [](const auto& entry) { return entry.second->live() && !entry.second->authenticated; }));
}

std::size_t RconServer::delayed_login_count() const {
  return static_cast<std::size_t>(std::count_if(
      connections_.begin(), connections_.end(),
      [](const auto& entry) { return entry.second->live() && entry.second->delayed; }));
}

int RconServer::WaitBudget(int timeout_ms, bool backlog_waits) const {
  auto budget = std::chrono::milliseconds(std::max(timeout_ms, 0));
  const TimePoint now = Now();
  for (const auto& [id, connection] : connections_) {
    if (!connection->live() || connection->authenticated) continue;
    TimePoint next;
    if (connection->delayed) {
      next = connection->answer_at;
    } else if (backlog_waits) {
      next = connection->accepted_at + kYoungKeptFor;  // when it may make room
    } else {
      continue;
    }
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    budget = std::clamp(due, std::chrono::milliseconds(0), budget);
  }
  return static_cast<int>(budget.count());
}

void RconServer::Poll(int timeout_ms) {
  platform::PollSet sockets;
  std::vector<ConnectionId> ids;  // ids[i] is at index i + 1 of `sockets`
  ids.reserve(connections_.size());
  // While no newcomer could be taken (every slot for connections not logged in holds a login
  // waiting for its answer, or a newcomer in its first second), newcomers stay in the backlog
  // and the listener is not watched, so that the wait is not cut short by it again and again.
  const bool backlog_waits = FindRoom().kind == Room::kWait;
  sockets.Add(listen_fd_, !backlog_waits, false);
  for (const auto& [id, connection] : connections_) {
    // A delayed login's peer is read until it ends its stream or has sent kMaxHeldBehindLogin;
    // after that it is not watched at all (a hang-up would be reported at every wait, on some
    // systems after a mere end of the stream) but asked at every Poll (DropAbandonedLogins).
    const bool input =
        connection->state == Connection::State::kOpen && !connection->peer_finished &&
        (!connection->delayed || connection->decoder.buffered() < kMaxHeldBehindLogin);
    const bool output = connection->pending() > 0;
    if (!input && !output && connection->delayed) continue;
    sockets.Add(connection->fd, input, output);
    ids.push_back(id);
  }

  const platform::IoResult waited = sockets.Wait(WaitBudget(timeout_ms, backlog_waits));
  if (waited.kind != platform::IoResult::kDone) NoteFailure("poll", waited.error);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const platform::Readiness ready = sockets.ready(i + 1);
    const auto found = connections_.find(ids[i]);
    if (found == connections_.end()) continue;
    Connection& connection = *found->second;
    if (ready.invalid) {
      Drop(connection, "dropped", "socket is no longer valid");
    } else if (connection.state == Connection::State::kOpen &&
               (ready.input || ready.hung_up || ready.failed)) {
      // A hang-up may still leave requests to read; the read reports the error or end itself.
      ReadAndTrack(connection);
    } else if (ready.failed) {
      Drop(connection, "dropped", "socket error");
    }
  }
  DropAbandonedLogins();
  // Accepted after the reads, so that the connections already here are served first.
  if (sockets.ready(0).input) AcceptNew();
  AnswerDueLogins();

  // Replies queued by handlers just now, or by Reply() between polls, go out without waiting for
  // another round of poll.
  for (auto& [id, connection] : connections_) {
    if (connection->live() && connection->pending() > 0) Flush(*connection);
  }
  CloseIdle();
  CloseFinished();
  const TimePoint now = Now();
  if (now >= next_prune_) {
    throttle_.Prune(now);
    next_prune_ = now + kThrottlePruneEvery;
  }
  digest_.Flush(now);
}

void RconServer::AcceptNew() {
  for (int i = 0; i < kMaxAcceptsPerPoll; ++i) {
    const Room room = FindRoom();
    // Every slot for connections not logged in is held by a login waiting for its answer or by a
    // connection in its first second: the rest wait in the backlog.
    if (room.kind == Room::kWait) return;
    platform::SocketHandle fd = platform::kNoSocket;
    platform::Endpoint address;
    const platform::IoResult accepted = platform::Accept(listen_fd_, &fd, &address);
    // One reset before it was taken makes no room and costs nothing: the next may be fine.
    if (accepted.kind == platform::IoResult::kClosed) continue;
    if (accepted.kind != platform::IoResult::kDone) {
      if (accepted.kind == platform::IoResult::kFailed) NoteFailure("accept", accepted.error);
      return;
    }
    const std::string peer = platform::EndpointText(address);
    if (room.kind == Room::kFull) {
      Note("refused at the limit",
           "RCON refused " + peer + ": every slot is held by logged-in connections");
      platform::CloseSocket(fd);
      continue;
    }
    if (room.kind == Room::kEvict) {
      ++counts_.evicted;
      Drop(*room.victim, "evicted",
           "evicted to make room for " + peer + ": too many connections have not logged in");
    }
    // Replies are small and complete; waiting to coalesce them only adds latency.
    platform::SendWithoutDelay(fd);
    auto owned = std::make_unique<Connection>();
    Connection& connection = *owned;
    connection.id = next_id_++;
    connection.fd = fd;
    connection.peer = peer;
    connection.source = LoginSource::Ipv4(address.address);
    connection.accepted_at = Now();
    Note("connections");
    connections_.emplace(connection.id, std::move(owned));
    // Clients send their login right after connecting, so it is usually here already: taken now,
    // it logs the admin in before later newcomers of a flood could push the connection out.
    ReadAndTrack(connection);
  }
}

RconServer::Room RconServer::FindRoom() {
  const TimePoint now = Now();
  std::size_t live = 0;
  std::size_t pending_logins = 0;
  Connection* oldest_idle = nullptr;
  for (auto& [id, connection] : connections_) {
    if (!connection->live()) continue;
    ++live;
    if (connection->authenticated) continue;
    ++pending_logins;
    // A login waiting for its answer keeps its slot: evicting it would let newcomers from its own
    // source push the admin's login out before its answer. Clients often connect a moment before
    // they write their login, and the server may take the connection in between: each gets a
    // second to send it.
    if (connection->delayed || now - connection->accepted_at < kYoungKeptFor) continue;
    if (!oldest_idle) oldest_idle = connection.get();  // ordered by id: the first is the oldest
  }
  if (pending_logins < std::min(options_.max_pending_logins, options_.max_connections) &&
      live < options_.max_connections) {
    return {Room::kFree, nullptr};
  }
  if (oldest_idle) return {Room::kEvict, oldest_idle};
  return {pending_logins > 0 ? Room::kWait : Room::kFull, nullptr};
}

void RconServer::ReadAndTrack(Connection& connection) {
  ReadFrom(connection);
  TrackPartial(connection);
}

void RconServer::TrackPartial(Connection& connection) {
  // Requests held back behind a delayed login are whole, not half-sent: their clock starts again
  // after the answer.
  if (connection.decoder.buffered() == 0 || connection.delayed) {
    connection.partial = false;
  } else if (!connection.partial) {
    connection.partial = true;
    connection.partial_since = Now();
  }
}

void RconServer::ReadFrom(Connection& connection) {
  char buffer[kReadChunk];
  std::size_t total = 0;
  // Behind a delayed login the reads go on, held in the decoder, so that the end of the stream is
  // seen while the login waits; a login read together with that end waits no longer than it takes
  // to find out whether the peer is still there.
  const auto may_read = [&] {
    return connection.state == Connection::State::kOpen && !connection.peer_finished &&
           total < kMaxReadPerPoll &&
           (!connection.delayed || connection.decoder.buffered() < kMaxHeldBehindLogin);
  };
  while (may_read()) {
    const std::size_t got =
        Settle(connection, platform::Receive(connection.fd, buffer, sizeof(buffer)));
    if (got == 0) return;
    total += got;
    connection.decoder.Feed(std::string_view(buffer, got));
    HandleDecoded(connection);
  }
  if (connection.delayed && connection.decoder.buffered() >= kMaxHeldBehindLogin) {
    BeginVerdict(connection);
  }
}

void RconServer::HandleDecoded(Connection& connection) {
  RconPacket packet;
  while (connection.state == Connection::State::kOpen && !connection.delayed) {
    const RconDecoder::Status status = connection.decoder.Next(packet);
    if (status == RconDecoder::Status::kNeedMore) return;
    if (status == RconDecoder::Status::kError) {
      Drop(connection, "dropped",
           std::string("malformed packet: ") +
               std::string(RconDecodeErrorName(connection.decoder.error())));
      return;
    }
    HandlePacket(connection, packet);
  }
}

void RconServer::HandlePacket(Connection& connection, const RconPacket& packet) {
  if (packet.type == kRconAuth) {
    HandleAuth(connection, packet);
    return;
  }
  if (!connection.authenticated) {
    RefuseAndClose(connection, "refused requests", "request before login");
    return;
  }
  switch (packet.type) {
    case kRconExecCommand:
      if (handler_) {
        if (connection.awaited.size() >= kMaxAwaitedReplies) {
          connection.awaited.erase(connection.awaited.begin());
        }
        connection.awaited.push_back(packet.id);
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
      Drop(connection, "dropped", "unknown packet type " + std::to_string(packet.type));
  }
}

void RconServer::HandleAuth(Connection& connection, const RconPacket& packet) {
  // The verdict is one AUTH_RESPONSE, without the empty RESPONSE_VALUE that Source servers send
  // ahead of it. No way of sending that pair serves the common clients: one that reads a packet
  // per chunk of the stream (rcon-srcds) misses a verdict sharing a chunk with it, and one that
  // takes the first chunk as the verdict (dathost-rcon-client) reads a separately sent verdict as
  // the reply to its first command. A lone AUTH_RESPONSE serves both, and the clients that skip
  // packets until the verdict, as Minecraft's RCON sends no empty packet either.
  const bool right = PasswordMatches(packet.body);
  const TimePoint now = Now();
  // The wait is taken before this login counts, and is the same for either verdict: how long the
  // answer takes tells nothing about the password. A connection that logged in already has shown
  // it knows the password, so its new login is answered at once.
  const auto wait = connection.authenticated ? LoginThrottle::Duration::zero()
                                             : throttle_.Delay(connection.source, now);
  if (!right && throttle_.Fail(connection.source, now)) {
    const LoginThrottle::Limits& limits = throttle_.limits();
    Note("slowed sources", "RCON delays every login from " + connection.source.ToString() + " by " +
                               Seconds(limits.delay_cap) +
                               " (the cap) after its failed logins, until it has none for " +
                               Seconds(limits.forget_after));
  }
  if (wait <= LoginThrottle::Duration::zero()) {
    AnswerLogin(connection, packet.id, right);
    return;
  }
  connection.delayed = true;
  connection.answer_at = now + wait;
  connection.login_id = packet.id;
  connection.login_right = right;
  ++counts_.delayed_logins;
  Note("delayed logins");
}

void RconServer::AnswerLogin(Connection& connection, std::int32_t request_id, bool right) {
  if (right) {
    connection.authenticated = true;
    QueueVerdict(connection, request_id);
    Note("logins", Describe(connection) + " logged in");
    return;
  }
  connection.authenticated = false;
  RefuseAndClose(connection, "failed logins", "wrong password");
}

void RconServer::AnswerDueLogins() {
  const TimePoint now = Now();
  for (auto& [id, connection] : connections_) {
    if (!connection->delayed || now < connection->answer_at) continue;
    connection->delayed = false;
    if (!connection->live()) continue;
    AnswerLogin(*connection, connection->login_id, connection->login_right);
    // What the peer sent after its login (commands, often) waited in the decoder.
    HandleDecoded(*connection);
    TrackPartial(*connection);
    // A peer that ended its side while it waited is closed once the replies to that went out.
    if (connection->peer_finished && connection->state == Connection::State::kOpen) {
      StartClosing(*connection);
    }
  }
}

void RconServer::BeginVerdict(Connection& connection) {
  if (connection.verdict_begun || !connection.live()) return;
  connection.verdict_begun = true;
  const std::string verdict = EncodeRconPacket({kRconAuthFailedId, kRconAuthResponse, ""});
  QueueBytes(connection, std::string_view(verdict).substr(0, kVerdictAheadBytes));
  Flush(connection);
  // Over loopback the reset of a peer that has gone is often back before the send returns.
  DropIfAbandoned(connection);
}

void RconServer::DropAbandonedLogins() {
  for (auto& [id, connection] : connections_) DropIfAbandoned(*connection);
}

void RconServer::DropIfAbandoned(Connection& connection) {
  if (!connection.delayed || !connection.verdict_begun || !connection.live()) return;
  if (platform::StillConnected(connection.fd)) return;
  ++counts_.abandoned_logins;
  Drop(connection, "abandoned logins", "left before its login was answered");
}

void RconServer::RefuseAndClose(Connection& connection, std::string_view kind,
                                std::string_view why) {
  QueueVerdict(connection, kRconAuthFailedId);
  if (connection.state != Connection::State::kOpen) return;
  StartClosing(connection);
  Note(kind, Describe(connection) + " refused: " + std::string(why));
}

void RconServer::StartClosing(Connection& connection) {
  connection.state = Connection::State::kClosing;
  connection.closing_deadline = Now() + std::chrono::milliseconds(kClosingGraceMs);
}

bool RconServer::Reply(ConnectionId connection_id, std::int32_t request_id, std::int32_t type,
                       std::string_view body) {
  const auto found = connections_.find(connection_id);
  if (found == connections_.end()) return false;
  Connection& connection = *found->second;
  const bool takes_replies =
      connection.state == Connection::State::kOpen ||
      (connection.state == Connection::State::kClosing && connection.peer_finished);
  if (!takes_replies || !connection.authenticated) return false;
  if (body.find('\0') != std::string_view::npos) return false;
  const auto awaited = std::find(connection.awaited.begin(), connection.awaited.end(), request_id);
  if (awaited != connection.awaited.end()) connection.awaited.erase(awaited);
  std::size_t offset = 0;
  do {
    Queue(connection, request_id, type, body.substr(offset, kRconMaxBodySize));
    offset += kRconMaxBodySize;
  } while (offset < body.size() && connection.live());
  return connection.live();
}

bool RconServer::Disconnect(ConnectionId connection_id) {
  const auto found = connections_.find(connection_id);
  if (found == connections_.end() || found->second->state != Connection::State::kOpen) {
    return false;
  }
  StartClosing(*found->second);
  return true;
}

void RconServer::Queue(Connection& connection, std::int32_t id, std::int32_t type,
                       std::string_view body) {
  QueueBytes(connection, EncodeRconPacket(RconPacket{id, type, std::string(body)}));
}

void RconServer::QueueVerdict(Connection& connection, std::int32_t request_id) {
  const std::string verdict = EncodeRconPacket({request_id, kRconAuthResponse, ""});
  const std::size_t sent_ahead = connection.verdict_begun ? kVerdictAheadBytes : 0;
  connection.verdict_begun = false;
  QueueBytes(connection, std::string_view(verdict).substr(sent_ahead));
}

void RconServer::QueueBytes(Connection& connection, std::string_view bytes) {
  if (connection.state == Connection::State::kDead) return;
  // Sent bytes are cut off before appending, so `out` stays near the size of what is pending.
  if (connection.out_sent > 0 && connection.out_sent * 2 >= connection.out.size()) {
    connection.out.erase(0, connection.out_sent);
    connection.out_sent = 0;
  }
  connection.out.append(bytes);
  if (connection.pending() > options_.max_pending_output) {
    Drop(connection, "dropped", "peer does not read its replies");
  }
}

void RconServer::Flush(Connection& connection) {
  while (connection.pending() > 0) {
    const std::size_t sent = Settle(
        connection, platform::Send(connection.fd, connection.out.data() + connection.out_sent,
                                   connection.pending()));
    if (sent == 0) return;
    connection.out_sent += sent;
  }
  // The buffer's memory goes too: an idle connection keeps nothing of its last reply.
  std::string().swap(connection.out);
  connection.out_sent = 0;
}

void RconServer::Drop(Connection& connection, std::string_view kind, std::string_view why) {
  if (connection.state == Connection::State::kDead) return;
  connection.state = Connection::State::kDead;
  Note(kind,
       Describe(connection) + " " + (kind == "dropped" ? "dropped: " : "") + std::string(why));
}

void RconServer::CloseIdle() {
  const TimePoint now = Now();
  for (auto& [id, connection] : connections_) {
    // A delayed login is answered at its time, bounded by the delay cap.
    if (connection->state != Connection::State::kOpen || connection->delayed) continue;
    if (!connection->authenticated && now - connection->accepted_at >= options_.login_timeout) {
      Drop(*connection, "timed out", "closed: no login within " + Seconds(options_.login_timeout));
    } else if (connection->partial &&
               now - connection->partial_since >= options_.partial_packet_timeout) {
      Drop(*connection, "timed out",
           "closed: a packet left half-sent for " + Seconds(options_.partial_packet_timeout));
    }
  }
}

void RconServer::CloseFinished() {
  const TimePoint now = Now();
  std::vector<ConnectionId> closed;
  for (auto it = connections_.begin(); it != connections_.end();) {
    Connection& connection = *it->second;
    const bool answered = !connection.peer_finished || connection.awaited.empty();
    const bool closing_done =
        connection.state == Connection::State::kClosing &&
        ((connection.pending() == 0 && answered) || now >= connection.closing_deadline);
    if (connection.state == Connection::State::kDead) {
      platform::CloseSocket(connection.fd);
    } else if (closing_done) {
      // Half-close first and take what the peer already sent: closing with unread input makes
      // the kernel answer with a reset, which can destroy the last reply before the peer reads it.
      platform::ShutdownSend(connection.fd);
      char sink[4096];
      for (std::size_t drained = 0; drained < kMaxReadPerPoll;) {
        const platform::IoResult got = platform::Receive(connection.fd, sink, sizeof(sink));
        if (got.kind != platform::IoResult::kDone) break;  // nothing more now, or nothing at all
        drained += got.bytes;
      }
      platform::CloseSocket(connection.fd);
      Note("closed");
    } else {
      ++it;
      continue;
    }
    closed.push_back(it->first);
    it = connections_.erase(it);
  }
  if (close_handler_) {
    for (const ConnectionId id : closed) close_handler_(id);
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

}  // namespace sim::rcon
