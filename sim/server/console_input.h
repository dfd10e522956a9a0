// Lines typed on the server's standard input, read without ever blocking the game loop: the loop
// asks for what has arrived, waiting at most a bounded time.
#ifndef TARNWICK_SIM_SERVER_CONSOLE_INPUT_H_
#define TARNWICK_SIM_SERVER_CONSOLE_INPUT_H_

#include <string>
#include <vector>

namespace sim::server {

class ConsoleInput {
 public:
  explicit ConsoleInput(int fd) : fd_(fd) {}

  // Waits at most `timeout_ms` for input, reads what is there, and returns the complete lines
  // (without line ends). At end of input an unterminated last line is returned as well.
  std::vector<std::string> Poll(int timeout_ms);
  // True once end of input was seen (or reading failed); no more lines will come.
  bool closed() const { return closed_; }

 private:
  // Longest line kept; the rest of a longer line is dropped, so a stream without newlines
  // cannot grow the buffer without end.
  static constexpr std::size_t kMaxLine = 4096;

  int fd_;
  std::string buffer_;
  bool overlong_ = false;
  bool closed_ = false;
};

}  // namespace sim::server

#endif  // TARNWICK_SIM_SERVER_CONSOLE_INPUT_H_
