#include "sim/platform/console_output.h"

#ifdef _WIN32
#include <streambuf>
#include <string>

#include "sim/platform/windows_lean.h"
#endif

namespace sim::platform {

#ifdef _WIN32

// Writes through at once (the stream above it buffers, if anything does), holding back only the
// first bytes of a UTF-8 sequence that the next write completes. Bytes that are not UTF-8 are
// shown as U+FFFD, as MultiByteToWideChar converts them.
class ConsoleOutput::Buffer final : public std::streambuf {
 public:
  explicit Buffer(HANDLE console) : console_(console) {}

  bool Finish() {
    const bool written = pending_.empty() || Write(pending_);
    pending_.clear();
    return written;
  }

 private:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* data, std::streamsize size) override {
    pending_.append(data, static_cast<std::size_t>(size));
    const std::size_t whole = WholeSequences(pending_);
    if (whole == 0) return size;
    const bool written = Write(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    return written ? size : 0;
  }

  // The length of `bytes` without an unfinished UTF-8 sequence at its end.
  static std::size_t WholeSequences(std::string_view bytes) {
    std::size_t back = 0;
    while (back < bytes.size() && back < 3 &&
           (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80) {
      ++back;
    }
    if (back == bytes.size()) return bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? bytes.size() - 1 - back : bytes.size();
  }

  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), size);
    if (length <= 0) return false;
    for (int done = 0; done < length;) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(length - done), &written,
                         nullptr) ||
          written == 0) {
        return false;
      }
      done += static_cast<int>(written);
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

ConsoleOutput::ConsoleOutput(std::ostream& stream, StandardStream which) : stream_(stream) {
  const HANDLE handle =
      GetStdHandle(which == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  // Only a console has a console mode: a file, a pipe or no handle at all keeps the C runtime.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    return;
  }
  stream_.flush();
  buffer_ = std::make_unique<Buffer>(handle);
  previous_ = stream_.rdbuf(buffer_.get());
}

ConsoleOutput::~ConsoleOutput() {
  if (!buffer_) return;
  stream_.flush();
  const bool finished = buffer_->Finish();
  stream_.rdbuf(previous_);  // which clears the stream's state
  if (!finished) stream_.setstate(std::ios::badbit);
}

#else  // other systems: a terminal takes the UTF-8 as it is

class ConsoleOutput::Buffer {};

ConsoleOutput::ConsoleOutput(std::ostream& stream, StandardStream) : stream_(stream) {}

ConsoleOutput::~ConsoleOutput() = default;

#endif

}  // namespace sim::platform
