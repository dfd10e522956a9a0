// What differs between POSIX sockets and winsock, behind one set of names: the calls one by one,
// each failure read through SocketError(). The shared calls (bind, listen, getsockname,
// setsockopt, inet_pton, htons, pollfd with POLLIN/POLLOUT) come from the system headers included
// here. A server uses tcp.h instead, which is built on these and reads their failures once; this
// header is for the platform itself and for code that makes calls of its own (a test's client).
//
// Include from .cpp files only: on Windows this brings in <winsock2.h>.
#ifndef TARNWICK_SIM_PLATFORM_SOCKETS_H_
#define TARNWICK_SIM_PLATFORM_SOCKETS_H_

#ifdef _WIN32
// First: <winsock2.h> includes <windows.h>, which must come without min/max and old winsock.
#include "sim/platform/windows_lean.h"
// Then winsock.
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#endif

#include <cstddef>

#include "sim/platform/socket_handle.h"
#include "sim/platform/tcp.h"

namespace sim::platform {

// A TCP socket that never blocks and is not inherited by child processes; kNoSocket on failure
// (SocketError() tells why). Starts winsock on first use.
SocketHandle OpenStreamSocket();
// Accepts one pending connection as a non-blocking socket; kNoSocket when none is pending or on
// error (SocketError()).
SocketHandle AcceptConnection(SocketHandle listener, sockaddr_in* peer);
// Lets a restarted server take its port back while old connections sit in TIME_WAIT, but never
// lets a second listener share a port that is in use.
void AllowQuickRebind(SocketHandle listener);
// Switches a socket to non-blocking mode (sockets from OpenStreamSocket already are).
bool SetNonBlocking(SocketHandle socket);

// Bytes received or sent (>= 0), or -1 with SocketError() telling why. Sending to a peer that
// went away is an error, never a signal.
std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size);
std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t size);
// poll() / WSAPoll(): ready entries, 0 on timeout, -1 with SocketError().
int PollSockets(pollfd* entries, std::size_t count, int timeout_ms);

// The error of the last failed socket call on this thread, and how to read it.
int SocketError();
bool IsInterrupted(int error);
bool IsWouldBlock(int error);
// An accept that failed for that one connection only (it was reset before we took it).
bool IsConnectionAbortedOnAccept(int error);

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_SOCKETS_H_
