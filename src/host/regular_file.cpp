#include "src/host/regular_file.h"

#if defined(_WIN32)
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>
#endif

namespace tarnwick::platform {

namespace {

using Outcome = OpenedFile::Outcome;

OpenedFile Refused(Outcome outcome, const char* kind = "", std::error_code error = {}) {
  OpenedFile file;
  file.outcome = outcome;
  file.kind = kind;
  file.error = error;
  return file;
}

#if defined(_WIN32)

const char* KindOf(std::filesystem::file_type type) {
  return type == std::filesystem::file_type::directory ? "a folder" : "a device or special file";
}

}  // namespace

// The type is checked on the path before the open: the C runtime's streams offer no check of
// what was opened. Between the two the path could be replaced; a folder then fails the open,
// and pipes and devices live in their own namespaces (\\.\pipe\, \\.\), which a path in the
// plugin's folder reaches only through a link that an administrator made.
OpenedFile OpenRegularFile(const std::filesystem::path& path, FileMode mode) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return Refused(Outcome::kMissing);
  if (error) return Refused(Outcome::kFailed, "", error);
  if (!fs::is_regular_file(status)) return Refused(Outcome::kNotRegular, KindOf(status.type()));
  const std::ios::openmode open_mode =
      mode == FileMode::kText ? std::ios::in : std::ios::in | std::ios::binary;
  auto stream = std::make_unique<std::ifstream>(path, open_mode);
  if (!stream->is_open()) return Refused(Outcome::kFailed);
  OpenedFile file;
  file.outcome = Outcome::kOpened;
  file.size = fs::file_size(path, error);
  file.stream = std::move(stream);
  return file;
}

#else

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

OpenedFile Failed(int error) {
  if (error == ENOENT || error == ENOTDIR) return Refused(Outcome::kMissing);
  return Refused(Outcome::kFailed, "", std::error_code(error, std::generic_category()));
}

// Reads a descriptor it owns; a failed read throws, which the stream turns into its badbit.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}
  ~DescriptorBuffer() override { ::close(fd_); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
    if (n == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  char buffer_[64 * 1024];
};

class DescriptorStream : public std::istream {
 public:
  explicit DescriptorStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

 private:
  DescriptorBuffer buffer_;
};

}  // namespace

// The path is looked at first, so that a device or a FIFO is not even opened in the common case;
// the open itself does not wait for a FIFO's writer (O_NONBLOCK), and the type that counts is the
// one of the descriptor opened (fstat), whatever the path named a moment before.
OpenedFile OpenRegularFile(const std::filesystem::path& path, FileMode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Failed(errno);
  if (!S_ISREG(info.st_mode)) return Refused(Outcome::kNotRegular, KindOf(info.st_mode));
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failed(errno);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    const bool regular = S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? Failed(error) : Refused(Outcome::kNotRegular, KindOf(info.st_mode));
  }
  // Regular files never block; clearing the flag keeps reads plain all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenedFile file;
  file.outcome = Outcome::kOpened;
  file.size = static_cast<std::uint64_t>(info.st_size);
  file.stream = std::make_unique<DescriptorStream>(fd);
  return file;
}

#endif

}  // namespace tarnwick::platform
