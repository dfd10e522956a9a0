// Reading the server's standard input without blocking the game loop: a wait of bounded length
// for whatever bytes have arrived.
#ifndef TARNWICK_SIM_PLATFORM_CONSOLE_H_
#define TARNWICK_SIM_PLATFORM_CONSOLE_H_

#include <cstddef>

namespace sim::platform {

// What one wait for input gave, besides a count of bytes (> 0).
inline constexpr std::ptrdiff_t kNoInputYet = -1;  // time ran out (or a signal came): ask again
inline constexpr std::ptrdiff_t kInputEnded = 0;   // end of input or a read error: no more comes

// Waits at most `timeout_ms` for input on descriptor `fd` and reads what is there, up to `size`
// bytes. On Windows one thread per descriptor reads it for the rest of the process's life.
std::ptrdiff_t ReadInput(int fd, int timeout_ms, char* buffer, std::size_t size);

}  // namespace sim::platform

#endif  // TARNWICK_SIM_PLATFORM_CONSOLE_H_
