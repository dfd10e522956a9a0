/*
 * Splits raw chunks from platform::ReadInput into lines. Each chunk is cut at '\n' with a trailing
 * '\r' dropped, and a partial line is kept in buffer_ until a later Poll ends it. A line longer
 * than kMaxLine is dropped whole rather than cut. A negative timeout is read as 0, and any end or
 * error closes the input for good.
 */
#include "sim/server/console_input.h"

#include "sim/platform/console.h"

namespace sim::server {

std::vector<std::string> ConsoleInput::Poll(int timeout_ms) {
  std::vector<std::string> lines;
  if (closed_) return lines;
  char chunk[4096];
  const std::ptrdiff_t got =
      platform::ReadInput(fd_, timeout_ms < 0 ? 0 : timeout_ms, chunk, sizeof(chunk));
  if (got == platform::kNoInputYet) return lines;
  if (got <= 0) {
    closed_ = true;
    if (!buffer_.empty() && !overlong_) lines.push_back(buffer_);
    buffer_.clear();
    return lines;
  }
  for (std::ptrdiff_t i = 0; i < got; ++i) {
    const char c = chunk[i];
    if (c == '\n') {
      if (!buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
      // An overlong line is left out, and the flag clears for the next line.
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

}  // namespace sim::server
