/*
 * Implements the socket calls twice, once over winsock and once over POSIX, under the same names.
 * Each call reduces its failure to kNoSocket or -1 and leaves the reason in SocketError().
 * SocketError() reads WSAGetLastError or errno, and the Is* predicates sort those codes. On
 * Windows, OpenStreamSocket starts winsock once before it makes a socket.
 */
#include "sim/platform/sockets.h"

#ifndef _WIN32
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <mutex>
#include <system_error>

namespace sim::platform {

#ifdef _WIN32

namespace {

// winsock needs WSAStartup before the first call. It is never undone: the process's exit
// releases it, and servers come and go within one process (the tests).
void StartWinsock() {
  // call_once makes concurrent first calls run WSAStartup exactly once.
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

}  // namespace

SocketHandle OpenStreamSocket() {
  StartWinsock();
  // WSA_FLAG_NO_HANDLE_INHERIT keeps child processes from inheriting the socket, as SOCK_CLOEXEC
  // does on POSIX.
  const SOCKET socket = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return kNoSocket;
  if (!SetNonBlocking(socket)) {
    // closesocket may overwrite the thread's last error, so the error from SetNonBlocking is saved
    // and set back for SocketError() to report.
    const int error = WSAGetLastError();
    closesocket(socket);
    WSASetLastError(error);
    return kNoSocket;
  }
  return socket;
}

SocketHandle AcceptConnection(SocketHandle listener, sockaddr_in* peer) {
  int size = sizeof(*peer);
  const SOCKET socket = accept(listener, reinterpret_cast<sockaddr*>(peer), &size);
  if (socket == INVALID_SOCKET) return kNoSocket;
  // Accepted sockets inherit non-blocking mode from the listener; set it anyway.
  SetNonBlocking(socket);
  return socket;
}

void CloseSocket(SocketHandle socket) { closesocket(socket); }

void AllowQuickRebind(SocketHandle listener) {
  // Windows' SO_REUSEADDR would let another socket bind the same port while we listen on it;
  // Windows rebinds over TIME_WAIT without it. Exclusive use is the safe form.
  const BOOL one = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
             sizeof(one));
}

bool SetNonBlocking(SocketHandle socket) {
  u_long one = 1;
  return ioctlsocket(socket, FIONBIO, &one) == 0;
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
  // recv takes an int length, so a request is capped at 1 << 30 bytes (1073741824); a larger one
  // just gets a partial count.
  const int got = recv(socket, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
  return got == SOCKET_ERROR ? -1 : got;
}

std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t size) {
  // Same cap as ReceiveSome: at most 1 << 30 bytes go to send in one call.
  const int sent = send(socket, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
  return sent == SOCKET_ERROR ? -1 : sent;
}

void ShutdownSend(SocketHandle socket) { shutdown(socket, SD_SEND); }

int PollSockets(pollfd* entries, std::size_t count, int timeout_ms) {
  // WSAPoll takes the same pollfd layout as poll; SOCKET_ERROR becomes -1 to match the POSIX
  // result.
  const int ready = WSAPoll(entries, static_cast<ULONG>(count), timeout_ms);
  return ready == SOCKET_ERROR ? -1 : ready;
}

int SocketError() { return WSAGetLastError(); }
bool IsInterrupted(int error) { return error == WSAEINTR; }
bool IsWouldBlock(int error) { return error == WSAEWOULDBLOCK; }
bool IsConnectionAbortedOnAccept(int error) {
  return error == WSAECONNRESET || error == WSAECONNABORTED;
}

std::string SocketErrorText(int error) {
  char text[256] = {};
  // FormatMessageA fills at most 256 bytes and returns the count without the terminator, or 0 on
  // failure, in which case the fallback text is used.
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), 0, text, sizeof(text), nullptr);
  std::string message(text, length);
  // System messages end with a period and CRLF, as in "...was aborted.\r\n"; trailing newlines,
  // spaces and periods are cut before the code is appended.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "winsock error";
  return message + " (" + std::to_string(error) + ")";
}

// SecureZeroMemory is not dropped by the optimizer, as a plain memset on memory never read again
// can be.
void WipeSecret(void* data, std::size_t size) { SecureZeroMemory(data, size); }

#else  // POSIX

SocketHandle OpenStreamSocket() {
  // SOCK_NONBLOCK and SOCK_CLOEXEC take effect with creation, leaving no moment when the socket
  // blocks or survives an exec.
  return socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

SocketHandle AcceptConnection(SocketHandle listener, sockaddr_in* peer) {
  socklen_t size = sizeof(*peer);
  // accept4 gives the accepted socket its non-blocking and close-on-exec flags in the same call.
  return accept4(listener, reinterpret_cast<sockaddr*>(peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

void CloseSocket(SocketHandle socket) { close(socket); }

void AllowQuickRebind(SocketHandle listener) {
  const int one = 1;
  // On POSIX, SO_REUSEADDR allows binding over TIME_WAIT connections but not over a socket still
  // listening on that port.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
}

bool SetNonBlocking(SocketHandle socket) {
  const int flags = fcntl(socket, F_GETFL);
  return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
  // MSG_DONTWAIT makes this one call non-blocking whatever mode the socket itself is in.
  return recv(socket, buffer, size, MSG_DONTWAIT);
}

std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t size) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE,
  // whatever CatchStopSignals chose.
  return send(socket, data, size, MSG_NOSIGNAL);
}

void ShutdownSend(SocketHandle socket) { shutdown(socket, SHUT_WR); }

int PollSockets(pollfd* entries, std::size_t count, int timeout_ms) {
  return poll(entries, count, timeout_ms);
}

int SocketError() { return errno; }
bool IsInterrupted(int error) { return error == EINTR; }
bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
// Linux's accept may also report a protocol error on the pending connection as EPROTO, which
// affects that connection only.
bool IsConnectionAbortedOnAccept(int error) { return error == ECONNABORTED || error == EPROTO; }

// generic_category turns an errno value into the system's text for it.
std::string SocketErrorText(int error) { return std::generic_category().message(error); }

// explicit_bzero, like SecureZeroMemory, is a clear the compiler may not remove.
void WipeSecret(void* data, std::size_t size) { explicit_bzero(data, size); }

#endif

}  // namespace sim::platform
