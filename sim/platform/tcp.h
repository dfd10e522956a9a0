// TCP over IPv4 for a server that never blocks: a listening socket, accepting, sending and
// receiving, and waiting on a set of sockets. Every call reports what it came to as one IoResult,
// read the same way on POSIX and on winsock; a call that a signal interrupts is made again (a wait
// with what is left of its time), so callers never meet an interruption.
//
// Needs none of the system's socket headers (sockets.h has those, for code that makes its own
// calls). Not thread-safe per socket; distinct sockets may be used from distinct threads.
#ifndef TARNWICK_SIM_PLATFORM_TCP_H_
#define TARNWICK_SIM_PLATFORM_TCP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/platform/socket_handle.h"

namespace sim::platform {

// What one socket call came to.
struct IoResult {
  enum Kind {
    kDone,        // it did its work: `bytes` moved
    kWouldBlock,  // nothing to do now; try again once the socket is ready
    kClosed,      // the peer ended its side (receive), or left before it was accepted (accept)
    kFailed,      // the socket failed; `error` tells why (SocketErrorText)
  } kind = kDone;
  std::size_t bytes = 0;
  int error = 0;
};

// An IPv4 address and a port, both in host byte order.
struct Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
};

// Reads a dotted-quad IPv4 address ("127.0.0.1") into `host_order`; false when `text` is not one.
bool ParseIpv4(const std::string& text, std::uint32_t* host_order);
// "192.0.2.7", and "192.0.2.7:27020" with the port.
std::string Ipv4Text(std::uint32_t host_order);
std::string EndpointText(const Endpoint& endpoint);
// The system's text of an IPv6 address in network byte order ("2001:db8::1").
std::string Ipv6Text(const std::array<std::uint8_t, 16>& bytes);

// A socket listening on an endpoint, or why there is none.
struct Listening {
  SocketHandle socket = kNoSocket;  // kNoSocket when it failed
  // Where it listens: the system's choice of port when port 0 was asked for.
  Endpoint bound;
  // When it failed: what could not be done ("cannot listen on 127.0.0.1:27020") and why.
  std::string failure;
  int error = 0;
};

// Opens a non-blocking, non-inherited TCP socket on `at` and listens with the system's longest
// backlog. A restarted server takes its port back while old connections sit in TIME_WAIT, but a
// port another socket listens on is never shared.
Listening Listen(const Endpoint& at);

// Takes one pending connection of `listener` as a non-blocking, non-inherited socket into
// `connection`, and where it comes from into `peer`. kDone with the socket; kWouldBlock when none
// is pending; kClosed when the one pending was reset before it was taken (the next may be fine);
// kFailed otherwise.
IoResult Accept(SocketHandle listener, SocketHandle* connection, Endpoint* peer);

// Sends small writes at once instead of waiting to coalesce them (TCP_NODELAY).
void SendWithoutDelay(SocketHandle socket);

// Takes what arrived, up to `size` bytes: kDone with at least one byte, kWouldBlock, kClosed at
// the end of the stream, or kFailed (a reset too).
IoResult Receive(SocketHandle socket, char* buffer, std::size_t size);
// Sends as much of `data` as the socket takes now: kDone with the bytes taken, kWouldBlock, or
// kFailed (a peer that went away too: never a signal).
IoResult Send(SocketHandle socket, const char* data, std::size_t size);

// False once the connection was reset or aborted: what a peer that closed its socket (rather than
// ending only its side) answers to data sent after its close. Sends nothing; cheap enough to ask
// every turn of a loop, never blocks.
bool StillConnected(SocketHandle socket);

// Ends our direction of the stream; the peer reads the end of input after what was sent.
void ShutdownSend(SocketHandle socket);
void CloseSocket(SocketHandle socket);

// The system's words for a socket error (IoResult::error, SocketError()).
std::string SocketErrorText(int error);

// Overwrites a secret so the compiler cannot drop the writes as dead stores.
void WipeSecret(void* data, std::size_t size);

// What a socket of a PollSet was found ready for.
struct Readiness {
  bool input = false;    // something to read, the end of the stream included
  bool hung_up = false;  // the peer is gone; what it sent before may still be there to read
  bool failed = false;   // an error is pending on the socket
  bool invalid = false;  // not an open socket
};

// Sockets to wait on together (poll / WSAPoll).
class PollSet {
 public:
  // Watches `socket` for input when `input`, for room to send when `output` (neither: only for
  // hang-ups and errors). Returns its index for ready().
  std::size_t Add(SocketHandle socket, bool input, bool output);
  // Waits at most `timeout_ms` (0 or less: not at all) for a socket to become ready: kDone when
  // one is or the time ran out (ready() tells which); otherwise the wait failed, and no socket
  // is ready. Signals do not stretch the wait.
  IoResult Wait(int timeout_ms);
  // What the socket at `index` was found ready for by the last Wait.
  Readiness ready(std::size_t index) const { return ready_[index]; }

 private:
  struct Entry {
    SocketHandle socket;
    bool input;
    bool output;
  };
  std::vector<Entry> entries_;
  std::vector<Readiness> ready_;
};

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_TCP_H_
