// The operating system's handle of a socket, without the system's socket headers.
#ifndef TARNWICK_SIM_PLATFORM_SOCKET_HANDLE_H_
#define TARNWICK_SIM_PLATFORM_SOCKET_HANDLE_H_

#include <cstdint>

namespace sim::platform {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;                         // winsock's SOCKET
inline constexpr SocketHandle kNoSocket = ~SocketHandle{0};  // INVALID_SOCKET
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
#endif

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_SOCKET_HANDLE_H_
