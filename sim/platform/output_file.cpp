#include "sim/platform/output_file.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace sim::platform {

namespace {

using Kind = OutputOutcome::Kind;

OutputOutcome Outcome(Kind kind, const char* what = "", std::error_code error = {}) {
  OutputOutcome outcome;
  outcome.kind = kind;
  outcome.what = what;
  outcome.error = error;
  return outcome;
}

#ifdef _WIN32

const char* KindOf(std::filesystem::file_type type) {
  return type == std::filesystem::file_type::directory ? "a folder" : "a device or special file";
}

}  // namespace

OutputOutcome OutputAllowed(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found ||
      std::filesystem::is_regular_file(status)) {
    return Outcome(Kind::kWritten);
  }
  if (error) return Outcome(Kind::kFailed, "", error);
  return Outcome(Kind::kNotRegular, KindOf(status.type()));
}

// Pipes and devices live in their own namespaces on Windows (\\.\pipe\, \\.\), which a path
// reaches only by a link an administrator made; the look before the open is the check.
OutputOutcome WriteRegularFile(const std::filesystem::path& path, std::string_view text) {
  const OutputOutcome allowed = OutputAllowed(path);
  if (allowed.kind != Kind::kWritten) return allowed;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return out ? Outcome(Kind::kWritten) : Outcome(Kind::kFailed);
}

#else

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::error_code Errno() { return std::error_code(errno, std::generic_category()); }

}  // namespace

OutputOutcome OutputAllowed(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? Outcome(Kind::kWritten) : Outcome(Kind::kFailed, "", Errno());
  }
  if (!S_ISREG(info.st_mode)) return Outcome(Kind::kNotRegular, KindOf(info.st_mode));
  return Outcome(Kind::kWritten);
}

OutputOutcome WriteRegularFile(const std::filesystem::path& path, std::string_view text) {
  const OutputOutcome allowed = OutputAllowed(path);
  if (allowed.kind != Kind::kWritten) return allowed;
  // Not truncated on opening: only once the descriptor is known to be a regular file. The open
  // does not wait for a FIFO's reader (it fails with ENXIO without one).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    return errno == ENXIO ? Outcome(Kind::kNotRegular, "a FIFO (named pipe)")
                          : Outcome(Kind::kFailed, "", Errno());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const std::error_code error = Errno();
    ::close(fd);
    return Outcome(Kind::kFailed, "", error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Outcome(Kind::kNotRegular, KindOf(info.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (::ftruncate(fd, 0) != 0) {
    const std::error_code error = Errno();
    ::close(fd);
    return Outcome(Kind::kFailed, "", error);
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::error_code error = n < 0 ? Errno() : std::make_error_code(std::errc::io_error);
      ::close(fd);
      return Outcome(Kind::kFailed, "", error);
    }
    written += static_cast<std::size_t>(n);
  }
  // A full disk or a lost network folder may tell only now.
  if (::close(fd) != 0) return Outcome(Kind::kFailed, "", Errno());
  return Outcome(Kind::kWritten);
}

#endif

}  // namespace sim::platform
