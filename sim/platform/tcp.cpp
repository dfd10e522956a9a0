/*
 * Builds the server-level TCP calls on the platform socket calls. Addresses travel as host-order
 * Endpoint values, converted only at the sockaddr_in boundary. Each accept, receive, send and poll
 * goes through Retried, which repeats interrupted calls and folds the result into an IoResult
 * kind. Listen opens, binds and listens, then reads back the bound port; any failed step goes to
 * ListenFailure, which closes the socket. PollSet gathers entries with Add, then Wait polls them
 * all and fills ready_ in the index order Add returned.
 */
#include "sim/platform/tcp.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "sim/platform/sockets.h"

namespace sim::platform {
namespace {

// Makes `call` (a count >= 0, or -1 with SocketError() telling why) again while a signal
// interrupts it, and reads what it came to: the one place that tells the kinds apart.
template <typename Call>
IoResult Retried(Call call) {
  for (;;) {
    const std::ptrdiff_t count = call();
    // A non-negative count is kDone even when it is 0; Accept and Receive refine that afterwards.
    if (count >= 0) return {IoResult::kDone, static_cast<std::size_t>(count), 0};
    const int error = SocketError();
    if (IsInterrupted(error)) continue;
    return {IsWouldBlock(error) ? IoResult::kWouldBlock : IoResult::kFailed, 0, error};
  }
}

sockaddr_in ToSockaddr(const Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

Endpoint FromSockaddr(const sockaddr_in& address) {
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

Listening ListenFailure(Listening listening, std::string failure) {
  // Read before CloseSocket, which could overwrite the thread's last error.
  listening.error = SocketError();
  listening.failure = std::move(failure);
  if (listening.socket != kNoSocket) CloseSocket(listening.socket);
  listening.socket = kNoSocket;
  return listening;
}

}  // namespace

bool ParseIpv4(const std::string& text, std::uint32_t* host_order) {
  in_addr address{};
  // inet_pton returns 1 only for a valid dotted-quad text; on 0 or -1, *host_order is left
  // untouched.
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  *host_order = ntohl(address.s_addr);
  return true;
}

std::string Ipv4Text(std::uint32_t host_order) {
  in_addr address{};
  address.s_addr = htonl(host_order);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof(text));
  return text;
}

std::string EndpointText(const Endpoint& endpoint) {
  return Ipv4Text(endpoint.address) + ":" + std::to_string(endpoint.port);
}

std::string Ipv6Text(const std::array<std::uint8_t, 16>& bytes) {
  in6_addr address{};
  // The 16 bytes are copied as they stand, already in network order; in6_addr is exactly 16 bytes.
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(&address));
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &address, text, sizeof(text));
  return text;
}

Listening Listen(const Endpoint& at) {
  Listening listening;
  listening.socket = OpenStreamSocket();
  if (listening.socket == kNoSocket) return ListenFailure(listening, "cannot open a socket");
  // Set before bind, which is when the option takes effect for this socket.
  AllowQuickRebind(listening.socket);
  const sockaddr_in address = ToSockaddr(at);
  if (bind(listening.socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listening.socket, SOMAXCONN) != 0) {
    return ListenFailure(listening, "cannot listen on " + EndpointText(at));
  }
  sockaddr_in bound{};
  socklen_t bound_size = sizeof(bound);
  // When `at` asks for port 0, the system picks one, and getsockname is how bound learns it.
  if (getsockname(listening.socket, reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0) {
    return ListenFailure(listening, "cannot read the bound port");
  }
  listening.bound = FromSockaddr(bound);
  return listening;
}

IoResult Accept(SocketHandle listener, SocketHandle* connection, Endpoint* peer) {
  sockaddr_in address{};
  IoResult result = Retried([&]() -> std::ptrdiff_t {
    *connection = AcceptConnection(listener, &address);
    // A socket maps to a 0 count so that Retried can sort the result; a would-block means no
    // connection was pending.
    return *connection == kNoSocket ? -1 : 0;
  });
  if (result.kind == IoResult::kDone) *peer = FromSockaddr(address);
  // A connection reset before it was taken ends only that connection, so it is reported as kClosed
  // rather than as a failure of the listener.
  if (result.kind == IoResult::kFailed && IsConnectionAbortedOnAccept(result.error)) {
    result.kind = IoResult::kClosed;
  }
  return result;
}

void SendWithoutDelay(SocketHandle socket) {
  const int one = 1;
  // TCP_NODELAY turns off Nagle's algorithm, so small writes go out without waiting to be merged.
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
}

IoResult Receive(SocketHandle socket, char* buffer, std::size_t size) {
  IoResult result = Retried([&] { return ReceiveSome(socket, buffer, size); });
  // recv returns 0 once the peer has shut its sending side, so a zero-byte kDone becomes kClosed;
  // a size of 0 would read as kClosed too.
  if (result.kind == IoResult::kDone && result.bytes == 0) result.kind = IoResult::kClosed;
  return result;
}

IoResult Send(SocketHandle socket, const char* data, std::size_t size) {
  return Retried([&] { return SendSome(socket, data, size); });
}

// Only kFailed counts as disconnected; kWouldBlock, with the send buffer full, still counts as
// connected.
bool StillConnected(SocketHandle socket) {
  // A send of nothing reports the connection's state and puts nothing on the wire.
  return Retried([&] { return SendSome(socket, "", 0); }).kind != IoResult::kFailed;
}

std::size_t PollSet::Add(SocketHandle socket, bool input, bool output) {
  entries_.push_back({socket, input, output});
  // The returned index is where this entry's Readiness sits after Wait.
  return entries_.size() - 1;
}

IoResult PollSet::Wait(int timeout_ms) {
  std::vector<pollfd> polled;
  polled.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    const short events =
        static_cast<short>((entry.input ? POLLIN : 0) | (entry.output ? POLLOUT : 0));
    polled.push_back({entry.socket, events, 0});
  }
  // ready_ is cleared first, so after a timeout or a failed poll every entry reads as not ready.
  ready_.assign(entries_.size(), Readiness{});
  using Clock = std::chrono::steady_clock;
  // A negative timeout is clamped to 0, so -1 polls once without waiting rather than waiting for
  // ever.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  const IoResult result = Retried([&]() -> std::ptrdiff_t {
    // A signal must not stretch the wait past the caller's budget: each try waits for what is
    // left of it, and one past the deadline only looks.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    // Example: with a 100 ms budget and a signal after 40 ms, the retry waits the 60 ms left; ceil
    // keeps a last 0.3 ms from becoming 0.
    return PollSockets(polled.data(), polled.size(),
                       static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
  });
  for (std::size_t i = 0; result.kind == IoResult::kDone && i < polled.size(); ++i) {
    const short revents = polled[i].revents;
    // POLLOUT is not copied: each Readiness takes POLLIN, POLLHUP, POLLERR and POLLNVAL, in that
    // order.
    ready_[i] = {(revents & POLLIN) != 0, (revents & POLLHUP) != 0, (revents & POLLERR) != 0,
                 (revents & POLLNVAL) != 0};
  }
  // The count of ready entries is dropped, so bytes is always 0; the kind and error tell how the
  // wait ended.
  return {result.kind, 0, result.error};
}

}  // namespace sim::platform
