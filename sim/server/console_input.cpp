#include "sim/server/console_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::sim {

std::vector<std::string> ConsoleInput::Poll(int timeout_ms) {
  std::vector<std::string> lines;
  if (closed_) return lines;
  pollfd descriptor{fd_, POLLIN, 0};
  const int ready = ::poll(&descriptor, 1, timeout_ms < 0 ? 0 : timeout_ms);
  if (ready <= 0) {
    if (ready < 0 && errno != EINTR) closed_ = true;
    return lines;
  }
  char chunk[4096];
  const ssize_t got = ::read(fd_, chunk, sizeof(chunk));
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return lines;
  if (got <= 0) {
    closed_ = true;
    if (!buffer_.empty() && !overlong_) lines.push_back(buffer_);
    buffer_.clear();
    return lines;
  }
  for (ssize_t i = 0; i < got; ++i) {
    const char c = chunk[i];
    if (c == '\n') {
      if (!buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
      if (!overlong_) lines.push_back(buffer_);
      buffer_.clear();
      overlong_ = false;
    } else if (buffer_.size() < kMaxLine) {
      buffer_.push_back(c);
    } else {
      overlong_ = true;
    }
  }
  return lines;
}

}  // namespace tarnwick::sim
